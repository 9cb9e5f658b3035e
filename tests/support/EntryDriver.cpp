// Runs one scripted draw entry in a process of its own, for the tests that need a real fault:
//   entry_driver ARCHIVE fsize BYTES   the process may not grow any file past BYTES, with the
//                                      program's own handling of that limit
//   entry_driver ARCHIVE kill K        the process is killed once K wheels have been entered
//   entry_driver ARCHIVE slow US       each prompt takes US microseconds; "entering" is printed
//                                      just before the entry starts, for a test that kills it
// Prints the messages shown and the rows of List1, one per line.
#include "FileOps.h"
#include "Form1Harness.h"

#include <QApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const long amount = std::atol(argv[3]);

    Form1Harness h(QString::fromLocal8Bit(argv[1]));
    h.ui.answer(drawAnswers(1));
    int prompts = 0;
    if (mode == QLatin1String("fsize")) {
        archive::ignoreFileSizeLimitSignal();
        const rlimit limit{static_cast<rlim_t>(amount), static_cast<rlim_t>(amount)};
        setrlimit(RLIMIT_FSIZE, &limit);
    } else if (mode == QLatin1String("kill")) {
        h.ui.onPrompt = [&](const QString&) {
            if (prompts++ == amount * 5)
                std::raise(SIGKILL);
        };
    } else if (mode == QLatin1String("slow")) {
        h.ui.onPrompt = [&](const QString&) {
            std::this_thread::sleep_for(std::chrono::microseconds(amount));
        };
        std::printf("entering\n");
        std::fflush(stdout);
    } else {
        return 2;
    }
    h.click("Command1");
    for (const QString& message : h.ui.messages)
        std::printf("message: %s\n", qPrintable(message));
    std::printf("rows: %d\n", static_cast<int>(h.list(1)->count()));
    return 0;
}
