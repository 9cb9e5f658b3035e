#pragma once

#include <QString>

#include <cstdio>
#include <string>

// The text of a PDF file as poppler's pdftotext reads it, pages in order; nothing where the
// system has no pdftotext (Windows), where a test checks only that a PDF was written.
inline QString pdfText(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return {};
#else
    std::string text;
    if (FILE* pipe = ::popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            text.append(chunk, n);
        ::pclose(pipe);
    }
    // The ligatures a font joins "fi" and "fl" into, as the text reads.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .replace(QChar(0xFB01), QStringLiteral("fi"))
        .replace(QChar(0xFB02), QStringLiteral("fl"));
#endif
}

// True when the file begins as a PDF does.
inline bool isPdf(const std::string& bytes) {
    return bytes.rfind("%PDF-", 0) == 0;
}
