// Text typed into the focused edit box, through the desktop's input method.
#pragma once

void InitTextInput();
void ShutdownTextInput();
bool TextInput_IsIdle();
