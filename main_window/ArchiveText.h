#pragma once

#include "ColumnRows.h"

#include <QFile>
#include <QString>

#include <string>
#include <string_view>

// The archive holds the bytes of the system's 8-bit encoding; the windows hold Unicode text.
// These convert at the edge between them.

inline std::string archivePath(const QString& name) { return QFile::encodeName(name).toStdString(); }

inline std::string toArchiveBytes(const QString& text) { return text.toLocal8Bit().toStdString(); }

// Adds a value read from an archive as a row of a column. Digits, which is what archives hold,
// are the same bytes in every encoding and skip the conversion.
inline void appendArchiveValue(ColumnRows& rows, std::string_view bytes) {
    for (unsigned char c : bytes) {
        if (c >= 0x80) {
            rows.append(QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()))
                            .toStdString());
            return;
        }
    }
    rows.append(bytes);
}
