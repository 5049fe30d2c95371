#pragma once

// The preview's volume 0..10000 on the media framework's scale of hundredths of a decibel
// (-10000 silence .. 0 full level), logarithmic so that the slider sounds even:
// round(ln(v + 1) * 1085.73) - 10000.
int SetBasicAudioVolume(int volume);
