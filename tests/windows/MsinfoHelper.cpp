// Stands in for the system information program: says it started, in a file beside itself, then
// stays running for a while, so a test can tell that whoever started it did not wait.
#include <windows.h>

#include <cstdio>
#include <string>

static void mark(const std::string& folder, const char* name) {
    if (FILE* f = std::fopen((folder + name).c_str(), "wb"))
        std::fclose(f);
}

int main() {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string folder(self);
    folder.erase(folder.find_last_of('\\') + 1);
    mark(folder, "started.txt");
    Sleep(3000);
    mark(folder, "finished.txt");
    return 0;
}
