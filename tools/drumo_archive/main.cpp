#include "ArchiveTool.h"
#include "Console.h"
#include "FileOps.h"

#include <iostream>

int main(int argc, char* argv[]) {
    archive::ignoreFileSizeLimitSignal();
    std::ios::sync_with_stdio(false);
    return runArchiveTool(archive::programArguments(argc, argv), consoleOut(), consoleErr());
}
