/*
 * Passes the command line to qMain and returns its result as exit code.
 */
#include "fendra/editor/qmain.h"

int main(int argc, char** argv)
{
    return qMain(argc, argv);
}
