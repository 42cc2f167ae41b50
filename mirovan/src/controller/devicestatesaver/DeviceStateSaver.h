#pragma once
// Keeps the teacher's view of the students' microphone states across a restart within the same
// class: the device controller's remote records as one JSON text under the class-bound key
// "key_device_state". Only a teacher saves and restores.
#include <QHash>
#include <QString>

class UserDevice;

class DeviceStateSaver
{
public:
    virtual ~DeviceStateSaver() = default;

    static void saveDataToDB(QHash<QString, UserDevice *> &devices);
    // Replaces the records with the saved ones; a text that cannot be read leaves none.
    static void recoverDataFromDB(QHash<QString, UserDevice *> &devices);
};
