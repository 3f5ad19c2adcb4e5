/*
 * Program entry: passes the arguments to runVumoOffice and returns its exit code.
 */
#include "app/startup.h"

int main(int argc, char** argv)
{
    return vumo::runVumoOffice(argc, argv);
}
