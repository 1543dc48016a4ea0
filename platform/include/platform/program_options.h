// The options a program answers itself before it starts, as command-line programs do.
#pragma once
#include <string>

// "--help" prints the usage (its first line, then the options) on standard output and
// "--version" the program's name and version from its version block; each answers 0. An
// argument starting with "--" that is none of these, "--headless" or "--answers FILE" is
// refused with the usage on standard error: 2. -1 when the program is to start.
int AnswerProgramOptions(int argc, char** argv, const std::string& usageLine);

// The usage: usageLine and the options' lines.
std::string ProgramUsage(const std::string& usageLine);
