#pragma once

#include "ArchiveTool.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

// Takes what a command prints and keeps none of it, as a terminal that shows nothing would.
class Discard : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// drumo-archive's command as it runs, in this process; a command that fails stops the benchmark.
inline void runTool(const std::vector<std::string>& args) {
    static Discard discard;
    std::ostream out(&discard);
    std::ostringstream err;
    if (const int code = runArchiveTool(args, out, err); code != 0) {
        std::fprintf(stderr, "bench: drumo-archive %s failed (%d): %s", args[0].c_str(), code,
                     err.str().c_str());
        std::exit(2);
    }
}
