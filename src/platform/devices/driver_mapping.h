#pragma once
// How the makers' Linux drivers express what the makers' Windows setting
// libraries call media, quality and borderless printing: the one table that
// turns the PPD choices of Epson's ESC/P-R driver and of Gutenprint's Canon
// models into the media codes, quality codes and borderless sources the
// paper print settings work with, and back.
#include <cstdint>
#include <string>

#include "platform/printing/ppd.h"

namespace vn::devices {

// The drivers by the PPD's NickName.
bool IsEscprDriver(const AnsiString& nickName);
bool IsGutenprintCanonDriver(const AnsiString& nickName);

// ESC/P-R joins media and quality in one MediaType choice ("CDDVD_HIGH",
// "PMPHOTO_NORMAL"). Quality levels count from the finest: 1 HIGH, 2 NORMAL,
// 3 DRAFT, 4 SUPERDRAFT.
bool SplitEscprMediaType(const std::string& choice, std::string& media, int& quality);
std::string JoinEscprMediaType(const std::string& media, int quality);
constexpr int kEscprQualityLevels = 4;
// The media code of a media word (the codes of the Windows driver where the
// paper is the same, codes of our own from 1024 for the rest); -1 for a
// word the table lacks.
int EscprMediaCode(const std::string& media);
std::string EscprMediaWord(int code);

// ESC/P-R offers borderless printing as a page size of its own: "T" and the
// bordered one's key ("TA4" beside "A4"). Empty when the page has no partner.
std::string EscprBorderlessPageSize(const printing::PpdFile& ppd, const std::string& pageSize);
std::string EscprBorderedPageSize(const printing::PpdFile& ppd, const std::string& pageSize);
bool IsEscprBorderlessPageSize(const printing::PpdFile& ppd, const std::string& pageSize);

// Gutenprint's Canon media types by our media codes (1 upward; -1 for a
// key the table lacks), and whether the medium takes borderless printing.
int GutenprintMediaCode(const std::string& key);
std::string GutenprintMediaKey(int code);
bool GutenprintMediaAllowsBorderless(int code);
// A printable disc, fed from the disc tray.
bool GutenprintMediaIsDisc(int code);
// Gutenprint's print quality choices as the quality codes 1 fine, 2
// standard, 3 fast; 9 for the driver's manual control and anything else.
int GutenprintQualityCode(const std::string& choice);

}  // namespace vn::devices
