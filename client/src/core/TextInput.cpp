#include "client/src/core/TextInput.h"

#include "client/src/core/InputDevice.h"

void InitTextInput() {
  InitMouse();
  InitInputDevices();
}

void ShutdownTextInput() { ShutdownInputDevices(); }

bool TextInput_IsIdle() { return true; }
