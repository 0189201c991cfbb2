// The help pages' layouts with the generated font and pad model: the keyboard table reads as one row per
// binding in aligned columns, and the game pad page labels all eight controls, each beside the part of the
// pad it names, without labels running into each other.
#include "QD3D/TextMesh.h"
#include "QD3D/ThreeDMF.h"
#include "Screens/HelpScreens.h"
#include "Screens/ScreenFramework.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class HelpPages : public testing::Test
{
protected:
	void SetUp() override
	{
		std::ifstream in(fs::path(VERDIL_BUILD_DIR) / "Data" / "Images" / "Textures" / "3000.sfl", std::ios::binary);
		ASSERT_TRUE(in) << "run the content generator first";
		const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		TextMesh_ParseSFL(font.c_str());
	}
};

// A text's box on the page: left, right, bottom, top.
struct Box
{
	float left, right, bottom, top;
};

Box BoxOf(const HelpText& t)
{
	const float w = Screen_TextWidth(t.text, t.scale);
	const float left = t.align == kTextMeshAlignLeft ? t.position.x
	                   : t.align == kTextMeshAlignRight ? t.position.x - w : t.position.x - w / 2;
	return {left, left + w, t.position.y - 0.3f * gFontLineHeight * t.scale, t.position.y + 0.7f * gFontLineHeight * t.scale};
}

bool Overlap(const Box& a, const Box& b)
{
	return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

}  // namespace

TEST_F(HelpPages, KeyboardTableHasOneRowPerBindingInAlignedColumns)
{
	HelpText texts[3 * NUM_KEYBOARD_HELP_ROWS];
	const int n = LayOutKeyboardHelp(texts, 3 * NUM_KEYBOARD_HELP_ROWS);
	ASSERT_GT(n, 0);

	// Rows by height: each holds a key, an optional "or ..." alternative and an action, left to right.
	std::map<float, std::vector<const HelpText*>> rows;
	for (int i = 0; i < n; i++)
		rows[texts[i].position.y].push_back(&texts[i]);
	ASSERT_EQ(rows.size(), size_t(NUM_KEYBOARD_HELP_ROWS));

	std::set<float> columnX[3];
	int alternatives = 0;
	for (const auto& [y, row] : rows)
	{
		SCOPED_TRACE(row.front()->text);
		ASSERT_TRUE(row.size() == 2 || row.size() == 3);
		const bool hasAlternative = row.size() == 3;
		alternatives += hasAlternative;
		if (hasAlternative)
		{
			EXPECT_EQ(std::string(row[1]->text).rfind("or ", 0), 0u) << row[1]->text;
		}
		columnX[0].insert(row.front()->position.x);
		if (hasAlternative)
			columnX[1].insert(row[1]->position.x);
		columnX[2].insert(row.back()->position.x);
		for (size_t i = 0; i < row.size(); i++)
		{
			EXPECT_EQ(row[i]->align, kTextMeshAlignLeft);
			if (i > 0)
			{
				EXPECT_LT(BoxOf(*row[i - 1]).right, BoxOf(*row[i]).left) << row[i]->text << " runs into the column before";
			}
		}
		EXPECT_GE(BoxOf(*row.front()).left, -HELP_TABLE_MAX_WIDTH / 2 - 0.01f);
		EXPECT_LE(BoxOf(*row.back()).right, HELP_TABLE_MAX_WIDTH / 2 + 0.01f);
	}
	EXPECT_EQ(alternatives, 4);   // arrows, ctrl, alt and space have mouse alternatives
	for (const std::set<float>& column : columnX)
		EXPECT_EQ(column.size(), 1u) << "a column that does not line up";
	// The alternatives' column lies between the keys and the actions, clear of both.
	EXPECT_LT(*columnX[0].begin(), *columnX[1].begin());
	EXPECT_LT(*columnX[1].begin(), *columnX[2].begin());

	// Rows do not touch each other (the map runs from the lowest row up).
	for (auto lower = rows.begin(), upper = std::next(rows.begin()); upper != rows.end(); ++lower, ++upper)
		EXPECT_LE(BoxOf(*lower->second.front()).top, BoxOf(*upper->second.front()).bottom + 0.01f);
}

TEST_F(HelpPages, GamepadLabelsSitByTheControlsTheyName)
{
	std::ifstream in(fs::path(VERDIL_BUILD_DIR) / "Data" / "Models" / "BonusScreen.3dmf", std::ios::binary);
	ASSERT_TRUE(in);
	const std::unique_ptr<Q3MetaFile, void (*)(Q3MetaFile*)> models(Load3DMFStream(in), Free3DMFFile);
	ASSERT_GT(models->numModels, GAMEPAD_MODEL_TYPE);
	const MeshList& pad = models->models[GAMEPAD_MODEL_TYPE];
	// Body, two sticks, d-pad, four face buttons, two shoulders and start.
	ASSERT_EQ(pad.numMeshes, GAMEPAD_MESH_START + 1);

	GamepadLabel labels[NUM_GAMEPAD_LABELS];
	ASSERT_EQ(LayOutGamepadHelp(labels), NUM_GAMEPAD_LABELS);

	std::set<std::string> texts;
	std::set<int> controls;
	for (const GamepadLabel& label : labels)
	{
		SCOPED_TRACE(label.text);
		texts.insert(label.text);
		controls.insert(label.mesh);
		ASSERT_GT(label.mesh, GAMEPAD_MESH_BODY);
		ASSERT_LT(label.mesh, pad.numMeshes);

		// The control's centre lies on its mesh, and on no other control's.
		for (int m = GAMEPAD_MESH_BODY + 1; m < pad.numMeshes; m++)
		{
			const BoundingBox& b = pad.meshes[m]->bounds;
			const bool inside = label.controlX >= b.min.x && label.controlX <= b.max.x && label.controlY >= b.min.y &&
			                    label.controlY <= b.max.y;
			EXPECT_EQ(inside, m == label.mesh) << "mesh " << m;
		}

		// The label, seen from the menu camera (250 units away), lies within 45 units of its control and
		// nearer to it than to any other control.
		const float k = 250.0f / (250.0f - label.placed.position.z);
		const Box box = BoxOf(label.placed);
		const float cx = (box.left + box.right) / 2 * k, cy = (box.bottom + box.top) / 2 * k;
		auto distanceTo = [&](float x, float y) {
			const float px = GAMEPAD_HELP_POSITION.x + x * GAMEPAD_HELP_SCALE, py = GAMEPAD_HELP_POSITION.y + y * GAMEPAD_HELP_SCALE;
			const float dx = std::fmax(std::fmax(box.left * k - px, px - box.right * k), 0.0f);
			const float dy = std::fmax(std::fmax(box.bottom * k - py, py - box.top * k), 0.0f);
			return std::sqrt(dx * dx + dy * dy) + 0.01f * std::hypot(cx - px, cy - py);
		};
		const float own = distanceTo(label.controlX, label.controlY);
		EXPECT_LT(own, 45.0f);
		for (const GamepadLabel& other : labels)
		{
			if (other.mesh != label.mesh)
			{
				EXPECT_LT(own, distanceTo(other.controlX, other.controlY)) << "nearer to " << other.text;
			}
			if (&other != &label)
			{
				EXPECT_FALSE(Overlap(box, BoxOf(other.placed))) << "runs into " << other.text;
			}
		}
	}
	EXPECT_EQ(texts, (std::set<std::string>{"Kick", "Buddy Bug", "Morph", "Jump/Boost", "Camera", "Walk/Roll",
		"Zoom in", "Zoom out"}));
	EXPECT_EQ(controls.size(), size_t(NUM_GAMEPAD_LABELS));
}
