#pragma once

#include "UiServices.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QStringList>

#include <deque>
#include <functional>

// Prompts answered from a queue, prompts and messages recorded, a clock that shows what it is told.
// An unanswered prompt is cancelled, which gives empty text as the real one does.
class ScriptedUiServices final : public UiServices {
public:
    void answer(const QString& text) { answers_.push_back(text); }
    void answer(const QStringList& texts) {
        for (const QString& text : texts)
            answers_.push_back(text);
    }
    void setClock(const QString& time, const QString& date) {
        time_ = time;
        date_ = date;
    }

    QString prompt(const QString& text) override {
        prompts.append(text);
        if (onPrompt)
            onPrompt(text);
        if (answers_.empty())
            return QString();
        QString result = answers_.front();
        answers_.pop_front();
        return result;
    }
    void message(const QString& text) override {
        messages.append(text);
        if (onMessage)
            onMessage(text);
    }
    // Save dialogs take their answers from the same queue as the prompts.
    // The filter chosen is the next of `filters`, or the first one offered.
    QString saveFileName(const QString& caption, const QString&, const QString& filter,
                         QString* chosen) override {
        if (chosen) {
            *chosen = filters.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0)
                                        : filters.takeFirst();
        }
        return prompt(caption);
    }
    // Open dialogs too; a question is answered Yes by the answer "yes", No by anything else.
    QString openFileName(const QString& caption, const QString& folder, const QString&) override {
        openFolders.append(folder);
        return prompt(caption);
    }
    bool confirm(const QString& text) override { return prompt(text) == QLatin1String("yes"); }
    void progress(const QString&, int percent) override { progressShown.append(percent); }
    // The print dialog takes its answer from the queue too: the PDF file printed to, or nothing.
    bool print(const QString& caption, int,
               const std::function<void(QPagedPaintDevice&)>& paint) override {
        const QString path = prompt(caption);
        if (path.isEmpty())
            return false;
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        paint(pdf);
        return true;
    }
    QString timeText() override { return time_; }
    QString dateText() override { return date_; }

    QStringList prompts;
    QStringList messages;
    QStringList openFolders;
    QList<int> progressShown;
    QStringList filters;
    // Runs while a prompt or message would be on screen, for tests that look at the windows then.
    std::function<void(const QString&)> onPrompt;
    std::function<void(const QString&)> onMessage;

private:
    std::deque<QString> answers_;
    QString time_ = QStringLiteral("12:00:00");
    QString date_ = QStringLiteral("01/01/2000");
};
