/*
 * Supplies ScreenModels_Generate with an empty body, so it writes nothing.
 */
#include "Content.h"
namespace Content {
void ScreenModels_Generate(Output&) {}
}
