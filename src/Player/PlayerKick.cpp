// The kick's hit test and the jump assist.
#include "Player/PlayerMove.h"

void DoPlayerKick() {}
void DoJumpAssist() {}
