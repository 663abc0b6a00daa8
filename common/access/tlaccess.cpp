// tlaccess: the Access program of the converter's installation. It opens
// the source database named by its arguments, writes "READY" and serves
// until its standard input closes.

#include "common/access/AccessProgram.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return msaccess::RunAccessProgram(QCoreApplication::arguments().mid(1), stdin, stdout, stderr);
}
