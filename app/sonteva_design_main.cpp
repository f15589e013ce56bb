// sonteva-design: the filter designer on the command line (see --help).
#include <cstdio>
#include <iostream>

#include "app/designer_cli.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // The listing's CR LF and the exports' LF reach the file as they are, as on other systems.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const int status = sonteva::RunDesigner(argc, argv, std::cout, std::cerr);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "sonteva-design: could not write the output\n";
        return status == sonteva::kDesignerOk ? sonteva::kDesignerFailed : status;
    }
    return status;
}
