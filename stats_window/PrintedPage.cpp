#include "PrintedPage.h"

#include "UiServices.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

void paintOn(QPagedPaintDevice& device, const PrintedPage& page) {
    device.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    const std::unique_ptr<QTextDocument> document(page.document());
    document->print(&device);
}

} // namespace

void PrintedPage::takeTable(const QAbstractItemModel& model) {
    headings.clear();
    rows.clear();
    for (int c = 0; c < model.columnCount(); ++c)
        headings << model.headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row << model.index(r, c).data().toString();
        rows << row;
    }
}

QTextDocument* PrintedPage::document() const {
    auto* document = new QTextDocument;
    document->setDocumentMargin(0);
    QString html = QStringLiteral("<h2>%1</h2>").arg(title.toHtmlEscaped());
    for (const QString& line : lines)
        html += QStringLiteral("<p>%1</p>").arg(line.toHtmlEscaped());
    if (!picture.isNull()) {
        document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture.png")),
                              picture);
        html += QStringLiteral("<p><img src=\"picture.png\" width=\"%1\"></p>")
                    .arg(std::min(picture.width(), 640));
    }
    if (!rows.isEmpty()) {
        html +=
            QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><thead><tr>");
        for (const QString& heading : headings)
            html += QStringLiteral("<th>%1</th>")
                        .arg(heading.toHtmlEscaped().replace(u'\n', QLatin1Char(' ')));
        html += QStringLiteral("</tr></thead>");
        for (const QStringList& row : rows) {
            html += QStringLiteral("<tr>");
            for (const QString& cell : row)
                html += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
    }
    for (const QString& line : after)
        html += QStringLiteral("<p>%1</p>").arg(line.toHtmlEscaped());
    document->setHtml(html);
    return document;
}

int PrintedPage::pages() const {
    const std::unique_ptr<QTextDocument> d(document());
    // A4 less the margins, at 72 points to the inch as the document lays out.
    d->setPageSize(QPageSize(QPageSize::A4).sizePoints().toSizeF() - QSizeF(85, 85));
    return d->pageCount();
}

void printPage(UiServices& ui, const PrintedPage& page) {
    ui.print(page.title, page.pages(), [&](QPagedPaintDevice& device) { paintOn(device, page); });
}

void savePdf(UiServices& ui, const PrintedPage& page, const QString& suggested) {
    const QString path = ui.saveFileName(QStringLiteral("Salva PDF"), suggested,
                                         QStringLiteral("PDF (*.pdf)"), nullptr);
    if (path.isEmpty())
        return;
    {
        QPdfWriter pdf(path);
        pdf.setTitle(page.title);
        pdf.setCreator(UiServices::title());
        pdf.setPageSize(QPageSize(QPageSize::A4));
        paintOn(pdf, page);
    }
    QFile written(path);
    if (!written.exists() || written.size() == 0)
        ui.message(QStringLiteral("Impossibile salvare il file"));
}
