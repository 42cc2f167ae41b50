<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ui::UpgradeDialog</name>
    <message><source>Updating</source><translation>Updating</translation></message>
    <message><source>Cancel</source><translation>Cancel</translation></message>
    <message><source>Canceling</source><translation>Cancelling</translation></message>
    <message><source>Cancel Success</source><translation>Succeed to cancel</translation></message>
    <message><source>Cancel Failed</source><translation>Fail to cancel</translation></message>
    <message><source>Open Client Program</source><translation>Start Kivralive</translation></message>
    <message><source>Reinstall</source><translation>Reinstall</translation></message>
    <message><source>Update Success</source><translation>Congratulations,succeed to update</translation></message>
    <message><source>Update Failed</source><translation>Sorry, fail to update</translation></message>
    <message><source>Manual Update</source><translation>Update manually</translation></message>
</context>
</TS>
