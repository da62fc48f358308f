/*
 * Turns a chat message and its sender data into a ChatLine of measured elements, and turns such a
 * line back into message text. ChatLine::Build first adds the header pieces through a LineBuilder,
 * which keeps the running x position, then hands the message to WalkMessage, which splits it at
 * the inline codes. Link colours are read from the hidden text by ParseColourCode. The elements
 * hold malloc'd copies, so a line stands on its own until ChatLine::Free releases it. Emote
 * lookups go through the chat system's emote panel and widths through the small font, and both may
 * still be null.
 */
#include "client/src/windows/chat/ChatLine.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/EmotePanel.h"

namespace {

// Copies exactly n bytes and adds the terminator, so the source need not end there: a name can be
// cut out of the middle of a shout. The copy comes from malloc and must be released with free, as
// ChatLine::Free does.
char* CopyText(const char* text, size_t n) {
  char* p = static_cast<char*>(std::malloc(n + 1));
  std::memcpy(p, text, n);
  p[n] = '\0';
  return p;
}

int MeasureChat(const char* text) {
  Font* font = ChatFont();
  // The text goes in as an argument of "%s", so a percent sign typed in chat is not read as a
  // format. Without a font the width is 0, and elements built then keep that width.
  return font && text ? MeasureTextWidth(font, "%s", text) : 0;
}

const char* WorldBadge(int country) {
  static const char* const kBadges[7] = {"DB_BT_CHAT14.SPR", "DB_BT_CHAT9.SPR",  "DB_BT_CHAT10.SPR",
                                         "DB_BT_CHAT11.SPR", "DB_BT_CHAT12.SPR", "DB_BT_CHAT12.SPR",
                                         "DB_BT_CHAT13.SPR"};
  // Countries 4 and 5 share one sprite. A country outside 0..6 gives null, and Build then adds no
  // badge.
  return country >= 0 && country < 7 ? kBadges[country] : nullptr;
}

const char* ChannelBadge(int channel) {
  switch (channel) {
    case 0: return "DB_BT_CHAT1.SPR";
    case 1: return "DB_BT_CHAT2.SPR";
    case 2: return "DB_BT_CHAT3.SPR";
    case 3: return "DB_BT_CHAT4.SPR";
    case 4: return "DB_BT_CHAT5.SPR";
    case 5: return "DB_BT_CHAT6.SPR";
    case 9: return "DB_BT_CHAT13.spr";
    case 10: return "";
    case 11: return "DB_BT_CHAT15.spr";
    default: return nullptr;
  }
}

class LineBuilder {
 public:
  explicit LineBuilder(ChatLine* line) : line_(line) {}

  ChatElement* Add(uint8_t kind, const char* text, size_t n) {
    auto* e = new ChatElement();
    e->kind = kind;
    // A null text becomes an empty string, so e->text is never null and later code can call strlen
    // on it without a test.
    e->text = CopyText(text ? text : "", text ? n : 0);
    e->width = MeasureChat(e->text);
    // An element starts where the one before it ended: widths 30 and 12 put the third element at x
    // = 42. Elements must therefore be added in display order.
    e->x = x_;
    x_ += e->width;
    line_->elements.push_back(e);
    return e;
  }
  ChatElement* Add(uint8_t kind, const char* text) { return Add(kind, text, text ? std::strlen(text) : 0); }
  void Name(const char* name, size_t n, int32_t id) {
    ChatElement* e = Add(ChatElement::kName, name, n);
    // The id is kept as four raw bytes in malloc'd memory, because data is released with free
    // whatever the element's kind. ChatElement::Id reads it back.
    e->data = static_cast<char*>(std::malloc(sizeof id));
    std::memcpy(e->data, &id, sizeof id);
    e->dataSize = sizeof id;
  }
  void Icon(const char* sprite) { Add(ChatElement::kIcon, sprite ? sprite : ""); }
  // Must run before an icon or link is added, or the text gathered so far would land behind it.
  // Clearing the string lets the next run start empty.
  void Flush(std::string& gathered) {
    if (!gathered.empty()) Add(ChatElement::kText, gathered.data(), gathered.size());
    gathered.clear();
  }

 private:
  ChatLine* line_;
  int32_t x_ = 0;
};

const EmotePanel* ChatEmotes() { return g_chatSystem ? g_chatSystem->emotePanel : nullptr; }

// Walks the message into text, emote and link elements. Every step looks
// at the terminator before it reads a byte, so a length inside the text
// never carries the walk past its end.
void WalkMessage(LineBuilder& b, const char* message) {
  const EmotePanel* emotes = ChatEmotes();
  std::string gathered;
  const auto* p = reinterpret_cast<const uint8_t*>(message);
  while (*p) {
    uint8_t c = *p;
    // Tested before the codes so that a two-byte character is taken whole. A lead byte right
    // before the terminator falls to the last branch and is kept as a single byte.
    if (c >= 0x81 && c <= 0xFE && p[1]) {
      gathered.append(reinterpret_cast<const char*>(p), 2);
      p += 2;
    } else if (c == 0x04) {
      if (!p[1]) break;  // a code cut at the end shows nothing
      b.Flush(gathered);
      b.Icon(emotes ? emotes->GetSprite(p[1]) : nullptr);
      p += 2;
    } else if (c == '#') {
      // The '#' stays ordinary text unless a name is found with a number above 0. After a hit the
      // walk skips the '#' and the length of the found name, so text typed straight behind it goes
      // on as text.
      int n = emotes && p[1] ? emotes->FindByName(reinterpret_cast<const char*>(p + 1)) : -1;
      if (n > 0) {
        b.Flush(gathered);
        b.Icon(emotes->GetSprite(n));
        p += 1 + std::strlen(emotes->GetName(n));
      } else {
        gathered.push_back('#');
        ++p;
      }
    } else if (c == 0x02) {
      if (!p[1]) break;
      b.Flush(gathered);
      size_t want = p[1];
      const uint8_t* shown = p + 2;
      // The shown length comes from the message itself, so strnlen cuts it at the terminator.
      // Hidden text is looked for only when the full length was there, since otherwise p already
      // stands on the terminator.
      size_t n = strnlen(reinterpret_cast<const char*>(shown), want);
      p = shown + n;
      const char* hidden = nullptr;
      size_t h = 0;
      if (n == want && p[0] == 0x03) {
        if (!p[1] || !p[2]) {
          // The value runs into the terminator: the text ends here.
          p += std::strlen(reinterpret_cast<const char*>(p));
        } else {
          // The length sits in bits 1 to 14 of a little-endian value, and neither byte may be
          // zero. Bytes 09 80 give v = 0x8009, shifted 0x4004, masked 4: four bytes of hidden
          // text, such as "2_57".
          unsigned v = p[1] | (p[2] << 8);
          hidden = reinterpret_cast<const char*>(p + 3);
          h = strnlen(hidden, (v >> 1) & 0x3FFF);
          p += 3 + h;
        }
      }
      ChatElement* e = b.Add(ChatElement::kLink, reinterpret_cast<const char*>(shown), n);
      if (hidden) {
        e->data = CopyText(hidden, h);
        e->dataSize = static_cast<int32_t>(h);
        e->colour = ParseColourCode(e->data);
      }
    } else {
      gathered.push_back(static_cast<char>(c));
      ++p;
    }
  }
  b.Flush(gathered);
}

}  // namespace

int32_t ChatElement::Id() const {
  int32_t id = 0;
  // Checks kind and size first, because a link's data is text and not an id. memcpy reads the
  // number without asking for alignment.
  if (kind == kName && data && dataSize >= 4) std::memcpy(&id, data, sizeof id);
  return id;
}

Font* ChatFont() { return g_smallFont; }

int ParseColourCode(const char* text) {
  if (!text) return -1;
  const char* open = std::strchr(text, '(');
  if (!open) return -1;
  int r, g, b;
  if (std::sscanf(open, "(%d,%d,%d)", &r, &g, &b) != 3) return -1;
  // Without g_pixelOps the colour is packed as 5-6-5 bits: (255,128,0) gives 0xF800 | 0x0400 | 0 =
  // 0xFC00.
  return g_pixelOps ? MakeColor(r, g, b) : (((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

ChatLine* ChatLine::Build(int32_t senderId, uint8_t channel, const char* message, uint8_t country,
                          const char* senderName, int32_t addresseeId, const char* addresseeName, int32_t badge) {
  auto* line = new ChatLine();
  line->senderId = senderId;
  line->channel = channel;
  // Set up before the first Add, because Add measures its text with this same font.
  if (Font* font = ChatFont()) {
    Font::SetIconCallback(font, DrawInlineEmote);
    font->iconWidth = 17;
  }
  if (!message) message = "";
  if (!senderName) senderName = "";
  if (!addresseeName) addresseeName = "";
  LineBuilder b(line);
  // System lines get a fixed badge and the whole message as one text element. They return before
  // WalkMessage, so inline codes stay inside that text.
  if (channel == kChannelSystem || channel == kChannelSystem2) {
    b.Icon("DB_BT_CHAT8.SPR");
    b.Add(ChatElement::kText, message);
    return line;
  }
  if (channel != kChannelHidden) {
    const char* icon = channel == kChannelWorld ? WorldBadge(country) : ChannelBadge(channel);
    if (icon) b.Icon(icon);
    static const char* const kRanks[4] = {"DB_BT_GZ1.SPR", "DB_BT_GZ2.SPR", "DB_BT_GZ3.SPR", "DB_BT_GZ4.SPR"};
    if (badge >= 1 && badge <= 4) b.Icon(kRanks[badge - 1]);
    b.Add(ChatElement::kPunctuation, "[");
    const char* open = channel == kChannelShout ? std::strchr(message, '[') : nullptr;
    const char* close = open ? std::strchr(open, ']') : nullptr;
    if (open && close) {
      // A shout: id "[" name "]" ":" message.
      int32_t id = static_cast<int32_t>(std::strtol(message, nullptr, 10));
      b.Name(open + 1, static_cast<size_t>(close - open - 1), id);
      // Skips the "]" and the one character after it. "12[Bob]:hi" gives id 12, name "Bob" and
      // message "hi"; when "]" is the last character, the message is empty.
      message = close[1] ? close + 2 : close + 1;
    } else {
      b.Name(senderName, std::strlen(senderName), senderId);
    }
  }
  if (addresseeId > 0 && addresseeName[0]) {
    b.Add(ChatElement::kPunctuation, "]对");
    b.Name(addresseeName, std::strlen(addresseeName), addresseeId);
    b.Add(ChatElement::kPunctuation, "说: ");
  } else {
    b.Add(ChatElement::kPunctuation, "]: ");
  }
  WalkMessage(b, message);
  return line;
}

void ChatLine::Free(ChatLine* line) {
  if (!line) return;
  // The elements come from new, their text and data from malloc, so the two are released
  // differently.
  for (ChatElement* e : line->elements) {
    std::free(e->text);
    std::free(e->data);
    delete e;
  }
  delete line;
}

char* ChatLine::ExtractText(const ChatLine* line, char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  std::memset(buffer, 0, static_cast<size_t>(size));
  if (!line) return buffer;
  const EmotePanel* emotes = ChatEmotes();
  // Header elements (badges, punctuation, names) are left out; a link
  // counts one byte more than its text towards the size.
  size_t counted = 0, used = 0;
  for (const ChatElement* e : line->elements) {
    char piece[3] = {};
    const char* add = nullptr;
    size_t n = 0, count = 0;
    if (e->kind == ChatElement::kText || e->kind == ChatElement::kLink) {
      add = e->text;
      n = std::strlen(e->text);
      count = n + (e->kind == ChatElement::kLink ? 1 : 0);
    } else if (e->kind == ChatElement::kIcon) {
      int id = emotes && e->text[0] ? emotes->FindBySprite(e->text) : -1;
      // The id has to fit the single byte after 0x04, and 0 would end the text. Icons whose sprite
      // is not an emote, such as badges, drop out here.
      if (id <= 0 || id > 255) continue;
      piece[0] = 0x04;
      piece[1] = static_cast<char>(id);
      add = piece;
      n = count = 2;
    } else {
      continue;
    }
    // Stopping at equality leaves room for the terminator that memset has already written. With
    // size 10, a 5-byte text followed by a 4-byte link counts 5 + 5 = 10, so the link and
    // everything after it are left out.
    if (counted + count >= static_cast<size_t>(size)) break;
    std::memcpy(buffer + used, add, n);
    used += n;
    counted += count;
  }
  return buffer;
}
