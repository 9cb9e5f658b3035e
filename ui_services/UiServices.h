#pragma once

#include <functional>

#include "AppInfo.h"

#include <QString>

// What the windows ask of the desktop: modal prompts and messages, and the clock. Windows receive
// it from their creator, so tests can answer the prompts without a real dialog.
class QPagedPaintDevice;

class UiServices {
public:
    virtual ~UiServices() = default;

    // A modal prompt with an empty one-line field; the typed text on OK, empty text on Cancel.
    virtual QString prompt(const QString& text) = 0;
    // A modal box with one OK button and no icon.
    virtual void message(const QString& text) = 0;
    // The current time (with seconds) and date in the user's regional formats.
    virtual QString timeText() = 0;
    virtual QString dateText() = 0;
    // A modal "save as" dialog; the chosen path, or empty text on Cancel. With `chosen`, the
    // filter the user chose among those `filter` offers (";;" between them) is put there.
    virtual QString saveFileName(const QString& caption, const QString& suggested,
                                 const QString& filter, QString* chosen) = 0;
    // A modal "open" dialog starting in `folder`; the chosen path, or empty text on Cancel.
    virtual QString openFileName(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    // A modal question with Yes and No; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // How far a long piece of work has gone, 0 to 100; shown only once it has taken more than a
    // moment, and closed by 100.
    virtual void progress(const QString& text, int percent) = 0;
    // The system's print dialog for a document of `pages`; once the user chose where to print,
    // `paint` draws the document there. True when it was printed.
    virtual bool print(const QString& caption, int pages,
                       const std::function<void(QPagedPaintDevice&)>& paint) = 0;

    static QString title() { return QString::fromLatin1(appinfo::kTitle); }
};
