// A stand-in program for the start of Access: "ready" says READY and waits
// for its input to end, "end" ends at once, "silent" waits for its input to
// end without a word.

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "ready";
    if (std::strcmp(mode, "end") == 0)
        return 3;
    if (std::strcmp(mode, "ready") == 0) {
        std::puts("READY");
        std::fflush(stdout);
    }
    char buffer[256];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
}
