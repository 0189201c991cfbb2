// Route scripts: parsing the text format into a fixed table of commands.
#include "System/RouteScript.h"

#include "Input/Input.h"

#include <SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// A line is split into at most this many words, the verb included; one more word fails the line
// with "too many words on one line".
constexpr int kMaxTokens = 12;

// Pairs a word a script may write with the game action it stands for; Route_ActionFromName and
// Route_ActionName scan kActionNames linearly in both directions.
struct ActionName
{
	const char* name;
	int action;
};

// The actions a route can press, by the names scripts use.
const ActionName kActionNames[] = {
	{"forward", kKey_Forward},
	{"backward", kKey_Backward},
	{"left", kKey_Left},
	{"right", kKey_Right},
	{"jump", kKey_Jump},
	{"kick", kKey_Kick},
	{"morph", kKey_MorphIntoBall},
	{"buddy", kKey_BuddyAttack},
	{"autowalk", kKey_AutoWalk},
	{"swivel-left", kKey_SwivelCameraLeft},
	{"swivel-right", kKey_SwivelCameraRight},
	{"zoom-in", kKey_ZoomIn},
	{"zoom-out", kKey_ZoomOut},
	{"pause", kKey_Pause},
	{"music", kKey_ToggleMusic},
	{"confirm", kKey_MenuConfirm},
	{"skip", kKey_MenuSkip},
	{"back", kKey_MenuBack},
	{"menu-up", kKey_MenuUp},
	{"menu-down", kKey_MenuDown},
	{"menu-left", kKey_MenuLeft},
	{"menu-right", kKey_MenuRight},
};

// Maps an expect-player field word to its RouteField; the lookup scans every entry without
// stopping, so the names must stay unique.
struct FieldName
{
	const char* name;
	RouteField field;
};

const FieldName kFieldNames[] = {
	{"health", RouteField::Health}, {"lives", RouteField::Lives}, {"ball", RouteField::Ball},
	{"form", RouteField::Form},     {"anim", RouteField::Anim},   {"x", RouteField::X},
	{"y", RouteField::Y},           {"z", RouteField::Z},         {"grounded", RouteField::Grounded},
	{"dead", RouteField::Dead},     {"score", RouteField::Score}, {"hits", RouteField::Hits},
};

struct CompareName
{
	const char* name;
	RouteCompare compare;
};

const CompareName kCompareNames[] = {
	{"<", RouteCompare::Less},  {"<=", RouteCompare::LessOrEqual}, {">", RouteCompare::Greater},
	{">=", RouteCompare::GreaterOrEqual}, {"==", RouteCompare::Equal}, {"!=", RouteCompare::NotEqual},
};

// Parsing state for one file. An include gets its own Parser that shares `script` but keeps its
// own line count, tokens, error and folder, so line numbers restart at 1 in each included file.
struct Parser
{
	RouteScript* script;
	RouteParseError* error;
	const char* folder;        // where relative includes are looked up (null: the working folder)
	int depth;                 // 0 for the script itself
	int file;                  // index in script->files
	bool ended;                // an included script's "end" was met: the rest of it is skipped
	int line;
	char* tokens[kMaxTokens];
	int numTokens;

	// Records the current line and the formatted reason, cut to the size of error->reason, and
	// always returns false, so every check can end with `return p.Fail(...)`.
	bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
	{
		error->line = line;
		va_list args;
		va_start(args, format);
		std::vsnprintf(error->reason, sizeof(error->reason), format, args);
		va_end(args);
		return false;
	}
};

// A whole token as a finite number.
bool ParseNumber(const char* text, float* value)
{
	// strtof sets errno only on a range error, so it is cleared first; otherwise a stale ERANGE
	// would reject a good number. "", "2s" (text left over), overflow and "inf" or "nan" (not
	// finite) all fail.
	errno = 0;
	char* end = nullptr;
	const float v = std::strtof(text, &end);
	if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(v))
		return false;
	*value = v;
	return true;
}

// Accepts 0 to ROUTE_MAX_SECONDS inclusive and stores the rounded frame count, so a fraction such
// as 0.004 s can become 0 frames.
bool ParseSeconds(Parser& p, const char* text, const char* what, int* frames)
{
	float seconds = 0;
	if (!ParseNumber(text, &seconds))
		return p.Fail("%s: \"%s\" is not a number of seconds", what, text);
	if (seconds < 0 || seconds > ROUTE_MAX_SECONDS)
		return p.Fail("%s: %s seconds is out of range (0 to %g)", what, text, double(ROUTE_MAX_SECONDS));
	*frames = Route_SecondsToFrames(seconds);
	return true;
}

bool ParseAction(Parser& p, const char* text, const char* what, int* action)
{
	*action = Route_ActionFromName(text);
	if (*action < 0)
		return p.Fail("%s: unknown action \"%s\"", what, text);
	return true;
}

// The counts include the verb: "wait 2" is two tokens.
bool WantTokens(Parser& p, int least, int most, const char* usage)
{
	if (p.numTokens < least || p.numTokens > most)
		return p.Fail("usage: %s", usage);
	return true;
}

// Each branch sets `op` first, then fills defaults, then lets optional words override them. The
// caller has zeroed `c`, so fields a branch never touches (numFilters, value, …) start at 0.
bool ParseCommand(Parser& p, RouteCommand* c)
{
	const char* verb = p.tokens[0];
	char** t = p.tokens;
	const int n = p.numTokens;

	if (std::strcmp(verb, "level") == 0)
	{
		c->op = RouteOp::Level;
		if (!WantTokens(p, 2, 2, "level <0-9>"))
			return false;
		float level = 0;
		// Goes through ParseNumber, so "3.0" is level 3, while "3.5", "-1" and "10" fail.
		if (!ParseNumber(t[1], &level) || level != std::floor(level) || level < 0 || level > 9)
			return p.Fail("level: \"%s\" is not a level number 0 to 9", t[1]);
		c->level = int(level);
		c->frames = Route_SecondsToFrames(ROUTE_DEFAULT_LEVEL_TIMEOUT);
		return true;
	}
	if (std::strcmp(verb, "new-game") == 0)
	{
		c->op = RouteOp::NewGame;
		c->frames = Route_SecondsToFrames(ROUTE_DEFAULT_LEVEL_TIMEOUT);
		// The timeout is parsed only when given (short-circuit), replacing the default set just
		// before.
		return WantTokens(p, 1, 2, "new-game [timeout]") && (n < 2 || ParseSeconds(p, t[1], "new-game", &c->frames));
	}
	if (std::strcmp(verb, "type") == 0)
	{
		c->op = RouteOp::Type;
		if (!WantTokens(p, 2, 2, "type <text>"))
			return false;
		// ROUTE_MAX_NAME counts the terminator, so a text that passes fits c->name for the strcpy
		// below.
		if (std::strlen(t[1]) >= ROUTE_MAX_NAME)
			return p.Fail("type: \"%s\" is longer than %d characters", t[1], ROUTE_MAX_NAME - 1);
		// Only 0x21 to 0x7E pass; a space can't reach here because tokens are split on spaces, and
		// on a signed char bytes of 0x80 and up are negative and fail too.
		for (const char* ch = t[1]; *ch; ch++)
			if (*ch < 0x21 || *ch > 0x7E)
				return p.Fail("type: only printable characters can be typed");
		std::strcpy(c->name, t[1]);
		return true;
	}
	if (std::strcmp(verb, "wait") == 0)
	{
		c->op = RouteOp::Wait;
		return WantTokens(p, 2, 2, "wait <seconds>") && ParseSeconds(p, t[1], "wait", &c->frames);
	}
	if (std::strcmp(verb, "goto") == 0 || std::strcmp(verb, "goto-boss") == 0)
	{
		// "goto" has its terminator at index 4 and "goto-boss" has '-', so one character tells
		// them apart.
		const bool boss = verb[4] == '-';
		c->op = boss ? RouteOp::GotoBoss : RouteOp::Goto;
		// The optional words are positional: a timeout can only be given after a radius.
		if (!WantTokens(p, 3, 5, boss ? "goto-boss <dx> <dz> [radius] [timeout]" : "goto <x> <z> [radius] [timeout]"))
			return false;
		if (!ParseNumber(t[1], &c->x) || !ParseNumber(t[2], &c->z))
			return p.Fail("%s: \"%s %s\" is not %s", verb, t[1], t[2], boss ? "an offset" : "a world position");
		c->radius = ROUTE_DEFAULT_GOTO_RADIUS;
		// A radius of 0 or below is refused; without one the default radius stays.
		if (n >= 4 && (!ParseNumber(t[3], &c->radius) || c->radius <= 0))
			return p.Fail("%s: radius \"%s\" is not a positive number", verb, t[3]);
		c->frames = Route_SecondsToFrames(ROUTE_DEFAULT_GOTO_TIMEOUT);
		return n < 5 || ParseSeconds(p, t[4], verb, &c->frames);
	}
	if (std::strcmp(verb, "press") == 0)
	{
		c->op = RouteOp::Press;
		return WantTokens(p, 2, 2, "press <action>") && ParseAction(p, t[1], "press", &c->action);
	}
	if (std::strcmp(verb, "hold") == 0)
	{
		c->op = RouteOp::Hold;
		return WantTokens(p, 3, 3, "hold <action> <seconds>") && ParseAction(p, t[1], "hold", &c->action)
			&& ParseSeconds(p, t[2], "hold", &c->frames);
	}
	if (std::strcmp(verb, "cheat") == 0)
	{
		c->op = RouteOp::Cheat;
		if (!WantTokens(p, 2, 3, "cheat <F1-F7> [seconds]"))
			return false;
		const char* key = t[1];
		if (!((key[0] == 'F' || key[0] == 'f') && key[1] >= '1' && key[1] <= '7' && key[2] == '\0'))
			return p.Fail("cheat: \"%s\" is not one of F1 to F7", key);
		// Stores the number 1 to 7; "f3" and "F3" both give 3.
		c->cheatKey = key[1] - '0';
		// A cheat lasts one frame by default, and the clamp below keeps a given time that rounds
		// to 0 frames (such as "cheat F2 0") at one frame.
		c->frames = 1;
		if (n == 3 && !ParseSeconds(p, t[2], "cheat", &c->frames))
			return false;
		if (c->frames < 1)
			c->frames = 1;
		return true;
	}
	if (std::strcmp(verb, "expect") == 0 || std::strcmp(verb, "expect-screen") == 0)
	{
		// As with goto, index 6 is '-' only in "expect-screen".
		const bool screen = verb[6] == '-';
		c->op = screen ? RouteOp::ExpectScreen : RouteOp::Expect;
		if (!WantTokens(p, 2, screen ? 3 : 3 + ROUTE_MAX_FILTERS,
				screen ? "expect-screen <name> [timeout]" : "expect <event> [key=value ...] [timeout]"))
			return false;
		if (std::strlen(t[1]) >= ROUTE_MAX_NAME)
			return p.Fail("%s: name \"%s\" is too long", verb, t[1]);
		std::strcpy(c->name, t[1]);
		c->frames = Route_SecondsToFrames(ROUTE_DEFAULT_EXPECT_TIMEOUT);
		// After the name, every word with '=' is a filter (plain expect only) and any other word
		// must be the last one, the timeout. "expect hit who=boss 2" gives one filter and a 2 s
		// timeout; "expect hit 2 who=boss" fails on "2".
		for (int i = 2; i < n; i++)
		{
			if (!screen && std::strchr(t[i], '='))
			{
				// WantTokens already caps the count; this also guards each filter against the
				// ROUTE_MAX_NAME buffer.
				if (c->numFilters == ROUTE_MAX_FILTERS || std::strlen(t[i]) >= ROUTE_MAX_NAME)
					return p.Fail("expect: too many or too long filters");
				std::strcpy(c->filters[c->numFilters++], t[i]);
			}
			else if (i == n - 1)
			{
				if (!ParseSeconds(p, t[i], verb, &c->frames))
					return false;
			}
			else
				return p.Fail("%s: unexpected \"%s\"", verb, t[i]);
		}
		return true;
	}
	if (std::strcmp(verb, "expect-player") == 0)
	{
		c->op = RouteOp::ExpectPlayer;
		if (!WantTokens(p, 4, 5, "expect-player <field> <op> <value> [timeout]"))
			return false;
		bool known = false;
		// A matched field or comparison is kept; an unmatched word leaves `known` false and fails
		// below.
		for (const FieldName& f : kFieldNames)
			if (std::strcmp(f.name, t[1]) == 0)
				c->field = f.field, known = true;
		if (!known)
			return p.Fail("expect-player: unknown field \"%s\"", t[1]);
		known = false;
		for (const CompareName& o : kCompareNames)
			if (std::strcmp(o.name, t[2]) == 0)
				c->compare = o.compare, known = true;
		if (!known)
			return p.Fail("expect-player: unknown comparison \"%s\"", t[2]);
		if (c->field == RouteField::Form)
		{
			if (std::strcmp(t[3], "bug") != 0 && std::strcmp(t[3], "ball") != 0)
				return p.Fail("expect-player: form is \"bug\" or \"ball\", not \"%s\"", t[3]);
			// "bug" and "ball" differ at their second letter, so 'a' marks ball: ball compares as
			// 1 and bug as 0.
			c->value = t[3][1] == 'a' ? 1.0f : 0.0f;
		}
		else if (!ParseNumber(t[3], &c->value))
			return p.Fail("expect-player: \"%s\" is not a number", t[3]);
		// Unlike the other expects there is no default timeout: frames stays 0 unless a timeout
		// word is given.
		c->frames = 0;
		return n < 5 || ParseSeconds(p, t[4], "expect-player", &c->frames);
	}
	if (std::strcmp(verb, "expect-pixel") == 0)
	{
		c->op = RouteOp::ExpectPixel;
		if (!WantTokens(p, 6, 7, "expect-pixel <x> <y> <r> <g> <b> [tolerance]"))
			return false;
		// value[5] is the tolerance and keeps its default when only six tokens are given, since
		// the loop fills value[0] to value[n - 2].
		float value[6] = {};
		value[5] = float(ROUTE_DEFAULT_PIXEL_TOLERANCE);
		for (int i = 1; i < n; i++)
		{
			// x may be at most the screen width minus 1, y the height minus 1, and r, g, b and
			// tolerance 255, all whole and not negative.
			const float most = i == 1 ? float(ROUTE_SCREEN_WIDTH - 1) : i == 2 ? float(ROUTE_SCREEN_HEIGHT - 1) : 255.0f;
			if (!ParseNumber(t[i], &value[i - 1]) || value[i - 1] != std::floor(value[i - 1]) || value[i - 1] < 0
				|| value[i - 1] > most)
				return p.Fail("expect-pixel: \"%s\" is not a whole number from 0 to %g", t[i], double(most));
		}
		c->pixelX = int(value[0]);
		c->pixelY = int(value[1]);
		for (int i = 0; i < 3; i++)
			c->rgb[i] = uint8_t(value[2 + i]);
		c->tolerance = int(value[5]);
		c->frames = Route_SecondsToFrames(ROUTE_DEFAULT_EXPECT_TIMEOUT);
		return true;
	}
	if (std::strcmp(verb, "die") == 0)
	{
		c->op = RouteOp::Die;
		return WantTokens(p, 1, 1, "die");
	}
	if (std::strcmp(verb, "end") == 0)
	{
		c->op = RouteOp::End;
		return WantTokens(p, 1, 1, "end");
	}
	return p.Fail("unknown command \"%s\"", verb);
}

}  // namespace

//---------------------------------------------------------------------------------------------
// Names and numbers
//---------------------------------------------------------------------------------------------
int Route_ActionFromName(const char* name)
{
	// Returns -1 for an unknown name, which ParseAction turns into a failure.
	for (const ActionName& a : kActionNames)
		if (std::strcmp(a.name, name) == 0)
			return a.action;
	return -1;
}

// The reverse lookup; an action with no script name gives "?".
const char* Route_ActionName(int action)
{
	for (const ActionName& a : kActionNames)
		if (a.action == action)
			return a.name;
	return "?";
}

int Route_SecondsToFrames(float seconds)
{
	// Rounds to the nearest frame: with 60 frames a second, 1.5 s gives 90 frames and 0.01 s gives
	// lround(0.6) = 1.
	return int(std::lround(double(seconds) * ROUTE_FRAMES_PER_SECOND));
}

bool Route_Compare(float actual, RouteCompare compare, float wanted)
{
	switch (compare)
	{
		case RouteCompare::Less: return actual < wanted;
		case RouteCompare::LessOrEqual: return actual <= wanted;
		case RouteCompare::Greater: return actual > wanted;
		case RouteCompare::GreaterOrEqual: return actual >= wanted;
		case RouteCompare::Equal: return actual == wanted;
		case RouteCompare::NotEqual: return actual != wanted;
	}
	// Reached only for a value outside the six comparisons, which then never holds.
	return false;
}

//---------------------------------------------------------------------------------------------
// Parsing, with includes
//---------------------------------------------------------------------------------------------
namespace {

// Reads a whole route file as text; a fixed maximum keeps a wrong file from being read whole.
bool ReadRouteFile(const char* path, std::vector<char>* text, char* reason, size_t reasonSize)
{
	FILE* file = std::fopen(path, "rb");
	if (!file)
	{
		std::snprintf(reason, reasonSize, "can't open the route file \"%s\"", path);
		return false;
	}
	// The limit is the largest file that could still be valid: ROUTE_MAX_COMMANDS full lines.
	constexpr size_t kMaxFileSize = size_t(ROUTE_MAX_COMMANDS) * ROUTE_MAX_LINE;
	text->resize(kMaxFileSize + 1);
	// One byte more than the limit is read, so a larger file shows as size == kMaxFileSize + 1
	// without asking its length.
	const size_t size = std::fread(text->data(), 1, kMaxFileSize + 1, file);
	std::fclose(file);
	if (size > kMaxFileSize)
	{
		std::snprintf(reason, reasonSize, "the route file is larger than %zu bytes", kMaxFileSize);
		return false;
	}
	// A NUL inside the text would silently cut it short, so such a file is refused.
	if (std::memchr(text->data(), '\0', size))
	{
		std::snprintf(reason, reasonSize, "the route file is not text");
		return false;
	}
	(*text)[size] = '\0';
	return true;
}

// The folder part of a path ("" when it has none).
void FolderOf(const char* path, char* folder, size_t size)
{
	// Keeps the trailing slash: "routes/a.route" gives "routes/", and "a.route" gives "".
	const char* slash = std::strrchr(path, '/');
	const size_t length = slash ? size_t(slash - path) + 1 : 0;
	std::snprintf(folder, size, "%.*s", int(length), path);
}

bool ParseLines(Parser& p, const char* text);

// "include FILE": parses the file into the script in place of the line.
bool ParseInclude(Parser& p)
{
	if (p.numTokens != 2)
		return p.Fail("usage: include <file>");
	// A file that includes itself recurses until this depth limit stops it.
	if (p.depth + 1 > ROUTE_MAX_INCLUDE_DEPTH)
		return p.Fail("include: more than %d includes deep (does a file include itself?)", ROUTE_MAX_INCLUDE_DEPTH);
	// files[0] is the top script, so at most ROUTE_MAX_FILES - 1 files can be included.
	if (p.script->numFiles == ROUTE_MAX_FILES)
		return p.Fail("include: more than %d files", ROUTE_MAX_FILES - 1);

	const char* name = p.tokens[1];
	char path[ROUTE_MAX_PATH];
	// A name starting with '/', or one seen from the working folder, is used as given; p.folder
	// already ends with '/'.
	const bool relative = name[0] != '/' && p.folder && p.folder[0];
	// snprintf returns the length it wanted, so a result of sizeof(path) or more means the path
	// was cut.
	if (std::snprintf(path, sizeof(path), "%s%s", relative ? p.folder : "", name) >= int(sizeof(path)))
		return p.Fail("include: the path of \"%s\" is too long", name);

	// Only plain files: a pipe or a device named by mistake would block or never end.
	std::error_code ignored;
	// A missing file passes this check and fails in ReadRouteFile with "can't open".
	if (std::filesystem::exists(path, ignored) && !std::filesystem::is_regular_file(path, ignored))
		return p.Fail("include: \"%s\" is not a plain file", name);
	std::vector<char> text;
	char reason[160];
	if (!ReadRouteFile(path, &text, reason, sizeof(reason)))
		return p.Fail("include: %s", reason);

	// The slot is taken before parsing, so files the include itself includes get later indices.
	// Only the part after the last '/' is kept as its name.
	const int file = p.script->numFiles++;
	const char* base = std::strrchr(name, '/');
	std::snprintf(p.script->files[file], ROUTE_MAX_FILE_NAME, "%s", base ? base + 1 : name);
	char folder[ROUTE_MAX_PATH];
	FolderOf(path, folder, sizeof(folder));

	RouteParseError inner = {};
	Parser sub = {};
	sub.script = p.script;
	sub.error = &inner;
	sub.folder = folder;
	sub.depth = p.depth + 1;
	sub.file = file;
	if (!ParseLines(sub, text.data()))
	{
		if (inner.line > 0)
			return p.Fail("%s line %d: %s", p.script->files[file], inner.line, inner.reason);
		return p.Fail("%s: %s", p.script->files[file], inner.reason);
	}
	return true;
}

bool ParseLines(Parser& p, const char* text)
{
	RouteScript* script = p.script;
	const char* cursor = text;
	// Stops at the end of the text or once an included script's end has been met.
	while (*cursor && !p.ended)
	{
		p.line++;
		// A line may hold at most ROUTE_MAX_LINE - 1 characters, leaving room for the terminator
		// in `buffer`.
		const size_t length = std::strcspn(cursor, "\n");
		if (length >= ROUTE_MAX_LINE)
			return p.Fail("line longer than %d characters", ROUTE_MAX_LINE - 1);

		char buffer[ROUTE_MAX_LINE];
		std::memcpy(buffer, cursor, length);
		buffer[length] = '\0';
		cursor += length;
		if (*cursor == '\n')
			cursor++;

		// '#' starts a comment anywhere on the line, even inside a word.
		if (char* comment = std::strchr(buffer, '#'))
			*comment = '\0';

		// The whole line is split before any include runs, so that the include's own splitting can't disturb it.
		p.numTokens = 0;
		// Splitting on '\r' as well lets files with CRLF line ends parse.
		for (char* token = std::strtok(buffer, " \t\r"); token; token = std::strtok(nullptr, " \t\r"))
		{
			if (p.numTokens == kMaxTokens)
				return p.Fail("too many words on one line");
			p.tokens[p.numTokens++] = token;
		}
		if (p.numTokens == 0)
			continue;

		if (std::strcmp(p.tokens[0], "include") == 0)
		{
			if (!ParseInclude(p))
				return false;
			continue;
		}

		// An include line takes no slot itself; only the commands it brings do.
		if (script->numCommands == ROUTE_MAX_COMMANDS)
			return p.Fail("more than %d commands", ROUTE_MAX_COMMANDS);
		RouteCommand* command = &script->commands[script->numCommands];
		*command = RouteCommand{};
		command->line = p.line;
		command->file = p.file;
		if (!ParseCommand(p, command))
			return false;
		// An included script's end ends that script only: the including one goes on.
		if (command->op == RouteOp::End && p.depth > 0)
		{
			p.ended = true;
			break;
		}
		script->numCommands++;
	}
	return true;
}

}  // namespace

//---------------------------------------------------------------------------------------------
// Route_ParseText
//---------------------------------------------------------------------------------------------
bool Route_ParseText(const char* text, RouteScript* script, RouteParseError* error, const char* folder)
{
	// Slot 0 of files stands for the top script and has an empty name, which Route_CommandFile
	// never shows anyway.
	script->numCommands = 0;
	script->numFiles = 1;
	script->files[0][0] = '\0';
	error->line = 0;
	error->reason[0] = '\0';

	char withSlash[ROUTE_MAX_PATH] = "";
	if (folder && folder[0])
		std::snprintf(withSlash, sizeof(withSlash), "%s%s", folder, folder[std::strlen(folder) - 1] == '/' ? "" : "/");

	Parser p = {};
	p.script = script;
	p.error = error;
	p.folder = withSlash;
	return ParseLines(p, text);
}

// Reads the file, takes its folder for relative includes, and leaves the rest to Route_ParseText,
// which resets the script again.
bool Route_ParseFile(const char* path, RouteScript* script, RouteParseError* error)
{
	script->numCommands = 0;
	error->line = 0;
	std::vector<char> text;
	if (!ReadRouteFile(path, &text, error->reason, sizeof(error->reason)))
		return false;
	char folder[ROUTE_MAX_PATH];
	FolderOf(path, folder, sizeof(folder));
	return Route_ParseText(text.data(), script, error, folder);
}

const char* Route_CommandFile(const RouteScript& script, const RouteCommand& command)
{
	// The top script (index 0) and any index out of range give "".
	return command.file > 0 && command.file < script.numFiles ? script.files[command.file] : "";
}

// Letters map to their letter scancode whatever their case. SDL numbers 1 to 9 in a row and puts 0
// after 9, so 0 is a separate case; any other character gives F13.
int Route_ScancodeForCharacter(char c)
{
	if (c >= 'a' && c <= 'z')
		return SDL_SCANCODE_A + (c - 'a');
	if (c >= 'A' && c <= 'Z')
		return SDL_SCANCODE_A + (c - 'A');
	if (c >= '1' && c <= '9')
		return SDL_SCANCODE_1 + (c - '1');
	if (c == '0')
		return SDL_SCANCODE_0;
	return SDL_SCANCODE_F13;
}
