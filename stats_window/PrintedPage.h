#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QPagedPaintDevice;
class QTextDocument;
class UiServices;

// What a window beside the main one prints: a title, the lines that say what the page shows (the
// archive's path, the draws, the day it was printed), a picture, a table and what follows it.
struct PrintedPage {
    QString title;
    QStringList lines;
    QImage picture;
    QStringList headings;
    QList<QStringList> rows;
    QStringList after;

    // The table a view shows: its headings and its rows, in the order shown.
    void takeTable(const QAbstractItemModel& model);
    // The page as a document, laid out on pages of the device it is printed on.
    QTextDocument* document() const;
    // How many pages it takes on an A4 page.
    int pages() const;
};

// Prints the page through the system's print dialog; and to a PDF file the user names. Either says
// so when it cannot.
void printPage(UiServices& ui, const PrintedPage& page);
void savePdf(UiServices& ui, const PrintedPage& page, const QString& suggested);
