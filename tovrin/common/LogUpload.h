#pragma once
// Sends the run's zipped log, with its MD5 and the installation's fields, as a multipart POST to
// ProductLogUploadUrl, waiting at most 30 s; the archive is removed afterwards.
void uploadUpdaterLog();
