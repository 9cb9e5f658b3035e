#pragma once

#include "ArchiveReader.h"
#include "Form1.h"
#include "ListColumn.h"
#include "Modulo1.h"
#include "ScriptedUiServices.h"

#include <QAction>
#include <QPushButton>
#include <QStringList>

#include <memory>
#include <vector>

// A main window with scripted prompts, loaded with a given archive name, and ways to press its
// buttons and read its columns.
struct Form1Harness {
    ScriptedUiServices ui;
    Modulo1 modulo1;
    std::unique_ptr<Form1> form;

    explicit Form1Harness(const QString& archiveName) {
        ui.answer(archiveName);
        form = std::make_unique<Form1>(ui, modulo1);
        form->Form_Load();
        ui.prompts.clear();
    }

    void click(const char* button) {
        form->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    void trigger(const char* menuEntry) {
        form->findChild<QAction*>(QString::fromLatin1(menuEntry))->trigger();
    }
    ListColumn* list(int p) const {
        return form->findChild<ListColumn*>(QStringLiteral("List%1").arg(p));
    }
    QStringList rows(int p) const {
        QStringList out;
        ListColumn* column = list(p);
        for (qsizetype r = 0; r < column->count(); ++r)
            out << column->row(r);
        return out;
    }
};

// The fifty answers of one draw: wheel w (0-9), number p (0-4) is `first + 5w + p`.
inline QStringList drawAnswers(int first) {
    QStringList answers;
    for (int i = 0; i < 50; ++i)
        answers << QString::number(first + i);
    return answers;
}

inline std::vector<archive::Record> readArchive(const std::string& path) {
    std::vector<archive::Record> records;
    archive::ArchiveReader reader(path);
    while (!reader.atEnd())
        records.push_back(reader.readRecord());
    return records;
}
