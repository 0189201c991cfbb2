// The trigger table by trigger kind; each level item that acts as a trigger puts its DoTrig_ routine in
// its slot.
#include "Items/Triggers.h"

TriggerRoutine gTriggerTable[NUM_TRIGGER_KINDS] = {
	nullptr,   // 0  power-up container
	nullptr,   // 1  rideable water bug
	nullptr,   // 2  rideable dragonfly
	nullptr,   // 3  falling honeycomb platform
	nullptr,   // 4  detonator plunger
	nullptr,   // 5  checkpoint flag
	nullptr,   // 6  lawn door
	nullptr,   // 7  spider's web ball
	nullptr,   // 8  level exit
	nullptr,   // 9  power-up
	nullptr,   // 10 water valve
	nullptr,   // 11 king water pipe
	nullptr,   // 12 lady bug cage
};
