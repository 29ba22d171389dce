#include "application/run_app.h"

// Hands the process arguments to run_app and returns its exit status.
int main(int argc, char *argv[])
{
    return kurvixapp::run_app(argc, argv);
}
