// The creature generator: the 24 skeleton types (reference model and .skeleton file each) under Skeletons/.
#pragma once

#include "datagen/Content.h"

namespace Content {
// Writes every skeleton type; the player bug first (its model is the data-folder probe).
void Creatures_Generate(Output& out);
}  // namespace Content

namespace Creatures {
void DoodleBug_Generate(Content::Output& out);
void Ant_Generate(Content::Output& out);
void WingedFireAnt_Generate(Content::Output& out);
void AntKing_Generate(Content::Output& out);
void WorkerBee_Generate(Content::Output& out);
void Roach_Generate(Content::Output& out);
void BoxerFly_Generate(Content::Output& out);
void Spider_Generate(Content::Output& out);
void LadyBug_Generate(Content::Output& out);
void Buddy_Generate(Content::Output& out);
void FlyingBee_Generate(Content::Output& out);
void QueenBee_Generate(Content::Output& out);
void Mosquito_Generate(Content::Output& out);
void FireFly_Generate(Content::Output& out);
void WaterBug_Generate(Content::Output& out);
void Skippy_Generate(Content::Output& out);
void DragonFly_Generate(Content::Output& out);
void Slug_Generate(Content::Output& out);
void Caterpillar_Generate(Content::Output& out);
void Larva_Generate(Content::Output& out);
void RootSwing_Generate(Content::Output& out);
void PondFish_Generate(Content::Output& out);
void Bat_Generate(Content::Output& out);
void Foot_Generate(Content::Output& out);
}  // namespace Creatures
