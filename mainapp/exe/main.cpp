#include <mainapp/window/kxquonapplication.h>

int main(int argc, char** argv)
{
    return quonMain(argc, argv);
}
