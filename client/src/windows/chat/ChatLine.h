// One chat message as the chat shows it: a list of elements in display
// order (the channel badge, the header's punctuation, the sender's and the
// addressee's names, runs of message text, emote icons and links), built
// from the message text and its sender data.
//
// Inline codes of chat text (typed, inserted by windows, carried by the chat
// messages and the history files):
//   0x04 n                      emote number n (1-based)
//   "#" name                    a typed emote
//   0x02 n text[n]              a link's shown text, optionally followed by
//   0x03 v16 hidden[h]          its hidden text, h = (v >> 1) & 0x3FFF
//   0x01 "(r,g,b)"              a colour change, left in the text for the fonts
// A GBK lead byte (0x81..0xFE) with a non-zero trail is one character and is
// never taken for a code. Every walk stops at the text's terminator, whatever
// a length inside the text says.
#pragma once
#include <cstdint>
#include <vector>

struct ChatElement {
  enum Kind : uint8_t { kName = 0, kPunctuation = 1, kText = 2, kLink = 3, kIcon = 4 };
  uint8_t kind = kText;
  uint8_t hover = 0;
  int32_t colour = -1;     // links: the pixel of the hidden text's first "(r,g,b)", else -1
  char* text = nullptr;    // owned: the name, the text, a link's shown text or a sprite file name
  char* data = nullptr;    // owned or null: names the 4-byte id, links the hidden text (terminated)
  int32_t dataSize = 0;    // bytes of data without the terminator
  int32_t x = 0;           // the widths of the elements before it
  int32_t width = 0;       // the text measured with the chat font

  // A name element's player id (0 for other kinds).
  int32_t Id() const;
};

struct ChatLine {
  int32_t senderId = 0;
  uint8_t channel = 0;
  std::vector<ChatElement*> elements;  // owned

  // Never null here (allocation failures end the program); the arguments
  // are copied. Names may be null or empty.
  static ChatLine* Build(int32_t senderId, uint8_t channel, const char* message, uint8_t country,
                         const char* senderName, int32_t addresseeId, const char* addresseeName, int32_t badge);
  static void Free(ChatLine* line);
  // The message part of a line (text and link elements, emote icons as 0x04
  // n) into the buffer, stopping before an element that would fill it;
  // header elements are left out. Returns the buffer.
  static char* ExtractText(const ChatLine* line, char* buffer, int size);
};

// The first "(r,g,b)" of the text as a display pixel, or -1 for a null text
// or one without "(" (or without three numbers after it).
int ParseColourCode(const char* text);

// The chat font: the small game font (null before the fonts are loaded).
struct Font;
Font* ChatFont();
