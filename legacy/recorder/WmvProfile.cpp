/*
 * Turns a fixed XML template and a few numbers into the profile text for a WMV file, and formats a
 * time stamp as text. The numbers go in by plain text substitution on a local copy, so calls share
 * no state and the template stays as it is. No value is checked against what an encoder accepts:
 * an odd size or a bit rate of 0 still yields text, and the trouble shows only where the profile
 * is used.
 */
#include "WmvProfile.h"

#include <algorithm>
#include <cstdio>

namespace recorder {

namespace {

// Width and height each stand in three places and the bit rate in two, which is why every
// occurrence has to be replaced. Some fixed values must agree with each other when edited: the
// format tag 353 is hexadecimal 161, as in the audio subtype.
const char kTemplate[] =
    "<profile version=\"589824\"\r\n"
    "         storageformat=\"1\"\r\n"
    "         name=\"Profile\"\r\n"
    "         description=\"tq wmv recorder Profile\">\r\n"
    "   <streamconfig majortype=\"{73647561-0000-0010-8000-00AA00389B71}\"\r\n"
    "                 streamnumber=\"2\"\r\n"
    "                 streamname=\"Audio Stream\"\r\n"
    "                 inputname=\"Audio\"\r\n"
    "                 bitrate=\"32000\"\r\n"
    "                 bufferwindow=\"3000\"\r\n"
    "                 reliabletransport=\"0\"\r\n"
    "                 decodercomplexity=\"\"\r\n"
    "                 rfc1766langid=\"zh-cn\">\r\n"
    "     <wmmediatype subtype=\"{00000161-0000-0010-8000-00AA00389B71}\"\r\n"
    "                  bfixedsizesamples=\"1\"\r\n"
    "                  btemporalcompression=\"0\"\r\n"
    "                  lsamplesize=\"0\">\r\n"
    "       <waveformatex wFormatTag=\"353\"\r\n"
    "                     nChannels=\"1\"\r\n"
    "                     nSamplesPerSec=\"16000\"\r\n"
    "                     nAvgBytesPerSec=\"2000\"\r\n"
    "                     nBlockAlign=\"640\"\r\n"
    "                     wBitsPerSample=\"16\"\r\n"
    "                     codecdata=\"002200002E0000000000\"/>\r\n"
    "     </wmmediatype>\r\n"
    "   </streamconfig>\r\n"
    "   <streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\"\r\n"
    "                 streamnumber=\"1\"\r\n"
    "                 streamname=\"Video Stream\"\r\n"
    "                 inputname=\"Video\"\r\n"
    "                 bitrate=\"{_MY_V_BR_}\"\r\n"
    "                 bufferwindow=\"10000\"\r\n"
    "                 reliabletransport=\"0\"\r\n"
    "                 decodercomplexity=\"\"\r\n"
    "                 rfc1766langid=\"zh-cn\">\r\n"
    "     <videomediaprops maxkeyframespacing=\"50000000\"\r\n"
    "                      quality=\"50\"/>\r\n"
    "     <wmmediatype subtype=\"{33564D57-0000-0010-8000-00AA00389B71}\"\r\n"
    "                  bfixedsizesamples=\"0\"\r\n"
    "                  btemporalcompression=\"1\"\r\n"
    "                  lsamplesize=\"0\">\r\n"
    "       <videoinfoheader dwbitrate=\"{_MY_V_BR_}\"\r\n"
    "                        dwbiterrorrate=\"0\"\r\n"
    "                        avgtimeperframe=\"{_MY_FPS_}\">\r\n"
    "         <rcsource left=\"0\"\r\n"
    "                   top=\"0\"\r\n"
    "                   right=\"{_MY_WIDTH_}\"\r\n"
    "                   bottom=\"{_MY_HEIGHT_}\"/>\r\n"
    "         <rctarget left=\"0\"\r\n"
    "                   top=\"0\"\r\n"
    "                   right=\"{_MY_WIDTH_}\"\r\n"
    "                   bottom=\"{_MY_HEIGHT_}\"/>\r\n"
    "         <bitmapinfoheader biwidth=\"{_MY_WIDTH_}\"\r\n"
    "                           biheight=\"{_MY_HEIGHT_}\"\r\n"
    "                           biplanes=\"1\"\r\n"
    "                           bibitcount=\"24\"\r\n"
    "                           bicompression=\"WMV3\"\r\n"
    "                           bisizeimage=\"0\"\r\n"
    "                           bixpelspermeter=\"0\"\r\n"
    "                           biypelspermeter=\"0\"\r\n"
    "                           biclrused=\"0\"\r\n"
    "                           biclrimportant=\"0\"/>\r\n"
    "       </videoinfoheader>\r\n"
    "     </wmmediatype>\r\n"
    "     <dataunitextension extensionsystemid=\"{1B1EE554-F9EA-4BC8-821A-376B74E4C4B8}\"\r\n"
    "                        extensiondatasize=\"2\"\r\n"
    "                        extensionsysteminfo=\"\"/>\r\n"
    "   </streamconfig>\r\n"
    "</profile>\r\n";

} // namespace

// The placeholder must not be empty: an empty one matches at every position and the loop would not
// end.
void replaceAll(std::string &text, const std::string &placeholder, const std::string &value)
{
    size_t at = 0;
    while ((at = text.find(placeholder, at)) != std::string::npos) {
        text.replace(at, placeholder.size(), value);
        // Going on behind the inserted value keeps a value that contains the placeholder from
        // being replaced again: "a" to "aa" turns "aba" into "aabaa" and ends.
        at += value.size();
    }
}

// The frame time is in units of 100 ns. Its division comes first, so the result is cut to a
// multiple of 100: 20 frames a second give 100000 / 20 * 100 = 500000 (50 ms), and 30 give 333300.
std::string wmvProfileText(int width, int height, int videoBitRateKbps, int frameRate)
{
    std::string text = kTemplate;
    replaceAll(text, "{_MY_WIDTH_}", std::to_string(width));
    replaceAll(text, "{_MY_HEIGHT_}", std::to_string(height));
    // Widened before the multiplication, since the product passes the int range above 2147483
    // kbps; 1024 becomes 1024000.
    replaceAll(text, "{_MY_V_BR_}", std::to_string(static_cast<long long>(videoBitRateKbps) * 1000));
    // A rate of 0 counts as 1 rather than dividing by zero.
    replaceAll(text, "{_MY_FPS_}", std::to_string((100000 / std::max(1, frameRate)) * 100));
    return text;
}

// Every field but the year is padded to two digits: 2024, 3, 7, 9, 5, 2 gives "produced
// time--2024:03:07 09:05:02".
std::wstring producedTime(int year, int month, int day, int hour, int minute, int second)
{
    wchar_t text[64];
    // The 64 counts wide characters, not bytes; with a four-digit year the text takes 34 and its
    // terminator.
    std::swprintf(text, 64, L"produced time--%d:%02d:%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

} // namespace recorder
