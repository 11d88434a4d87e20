#include <mainapp/window/kxquonapplication.h>
#include <platform/system/privatefiles.h>

int main(int argc, char** argv)
{
    // Before any library writes a file (the graphics library's shader cache,
    // font caches, the platform plug-in's settings): whatever the process
    // makes is the user's alone.
    KltPrivateFiles::restrictNewFiles();
    return quonMain(argc, argv);
}
