// Process entry point: the game runs inside RunVerdil, which turns every way out into an exit code.
#include "System/StartUp.h"

int main(int argc, char** argv)
{
	return RunVerdil(argc, argv);
}
