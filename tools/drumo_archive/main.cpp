#include "ArchiveTool.h"
#include "FileOps.h"

#include <iostream>

int main(int argc, char* argv[]) {
    archive::ignoreFileSizeLimitSignal();
    std::ios::sync_with_stdio(false);
    return runArchiveTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
