// The sample window over the form "toolkit" of the sample data: a list of
// the form's components with its scroll bar, a bar that fills as a name is
// typed, a check box, and buttons. The login stage shows it over the first
// login screen when TESSALY_TOOLKIT_SAMPLE is set (the toolkit's own
// checks); without the form it does nothing.
#pragma once

class ToolkitSample {
 public:
  static void Open();
  static void Update();
  static void Close();
};
