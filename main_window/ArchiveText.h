#pragma once

#include "ColumnRows.h"
#include "FullPath.h"

#include <QString>

#include <string>
#include <string_view>

// The archive holds the bytes of the system's 8-bit encoding; the windows hold Unicode text.
// These convert at the edge between them.

// File names travel as UTF-8, which the file layer hands to each system in its own form.
inline std::string archivePath(const QString& name) {
    return name.toUtf8().toStdString();
}

// The archive's whole path, as the messages name it: a name typed without a folder says which
// folder it is in.
inline QString shownPath(const QString& name) {
    return QString::fromStdString(archive::fullPath(archivePath(name)));
}

inline std::string toArchiveBytes(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

// Turns a column filled with the bytes read from an archive into display text. Digits, which is
// what archives hold, are the same bytes in every encoding, so a column of plain ASCII (checked
// in one pass) is kept as it is; only otherwise is each row converted.
inline void archiveBytesToText(ColumnRows& rows) {
    if (rows.isAscii())
        return;
    ColumnRows converted;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string_view bytes = rows.at(r);
        converted.append(QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()))
                             .toStdString());
    }
    rows.swap(converted);
}
