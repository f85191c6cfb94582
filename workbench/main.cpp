#include "module1.h"

int main(int argc, char** argv)
{
    return kestrava::RunWorkbench(argc, argv);
}
