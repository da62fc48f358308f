// Names the social windows share: the class names by job byte.
#pragma once

// 0 "无职业", 1 "将", 2 "侠", 3 "道", 4 "药", 5 "弓"; other bytes read "无职业".
inline const char* JobName(int job) {
  static const char* const kNames[6] = {"无职业", "将", "侠", "道", "药", "弓"};
  return job >= 0 && job < 6 ? kNames[job] : kNames[0];
}
