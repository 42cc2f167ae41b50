#pragma once
// The analytics events of the mirror settings that every room entry of a media engine sends:
// "PC_Mirror_Click" (the local view) and "PC_StuMirror_Click" (the picture the students get).
void trackMirrorSettings();
