// What the template editor's window, editor and new-object tools share.
#pragma once
#include <string>

class TMainTool;

namespace template_editor {

// The composition program's main tool; nil when none runs.
TMainTool* MainTool();
// The options' data folder (data) or template folder; empty without options.
std::string OptionsFolder(bool data);
// Whether the file holds a picture that can be read; a message names the file otherwise.
bool PictureReadable(const std::string& path);

}  // namespace template_editor
