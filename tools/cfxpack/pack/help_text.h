#pragma once
// The user's help text, "cfx9help.txt" in the data folder.

const char* help_text();
