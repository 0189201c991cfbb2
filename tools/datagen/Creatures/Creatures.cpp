// The creature generator: every skeleton type, the player first.
#include "datagen/Creatures/Creatures.h"

namespace Content {

// Each generator call runs in this fixed order. The generators in Crawlers.cpp finish with
// Rig::Write, which catches std::exception and adds it to out.problems, so one of those failing
// does not stop the creatures listed after it.
void Creatures_Generate(Output& out)
{
	using namespace Creatures;
	DoodleBug_Generate(out);
	Buddy_Generate(out);
	LadyBug_Generate(out);
	Spider_Generate(out);
	WingedFireAnt_Generate(out);
	Ant_Generate(out);
	AntKing_Generate(out);
	WorkerBee_Generate(out);
	Roach_Generate(out);
	BoxerFly_Generate(out);
	FlyingBee_Generate(out);
	QueenBee_Generate(out);
	Mosquito_Generate(out);
	FireFly_Generate(out);
	WaterBug_Generate(out);
	Skippy_Generate(out);
	DragonFly_Generate(out);
	Slug_Generate(out);
	Caterpillar_Generate(out);
	Larva_Generate(out);
	RootSwing_Generate(out);
	PondFish_Generate(out);
	Bat_Generate(out);
	Foot_Generate(out);
}

}  // namespace Content
