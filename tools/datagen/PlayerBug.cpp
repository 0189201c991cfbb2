// The player bug's reference model (the data-folder probe file).
#include "Content.h"

namespace Content {

void PlayerBug_Generate(Output& out)
{
	ModelFile file;
	file.name = "DoodleBug.3dmf";
	out.WriteModelFile("Skeletons/DoodleBug.3dmf", file);
}

}  // namespace Content
