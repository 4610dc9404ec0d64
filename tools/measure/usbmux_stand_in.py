#!/usr/bin/env python3
"""A stand-in for the usbmux daemon with no device attached, for the measuring scripts: it listens
on the Unix socket PATH and answers every request of the device library as the daemon does when
nothing is plugged in (a "Listen" is accepted and kept open, a device list is empty), so the
library's event thread runs as it does on a user's machine while the daemon runs.
  tools/measure/usbmux_stand_in.py PATH
"""
import os
import plistlib
import socket
import struct
import sys
import threading

HEADER = struct.Struct("<IIII")  # length, version, message type, tag
PLIST_MESSAGE = 8


def serve(connection):
    try:
        while True:
            header = connection.recv(HEADER.size, socket.MSG_WAITALL)
            if len(header) < HEADER.size:
                return
            length, _, _, tag = HEADER.unpack(header)
            body = connection.recv(length - HEADER.size, socket.MSG_WAITALL) if length > HEADER.size else b""
            request = plistlib.loads(body) if body else {}
            sys.stderr.write("usbmuxd: %s\n" % request.get("MessageType"))
            if request.get("MessageType") == "ListDevices":
                reply = plistlib.dumps({"DeviceList": []})
            else:
                reply = plistlib.dumps({"MessageType": "Result", "Number": 0})
            connection.sendall(HEADER.pack(HEADER.size + len(reply), 1, PLIST_MESSAGE, tag) + reply)
    except OSError:
        pass


def main():
    path = sys.argv[1]
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(8)
    while True:
        connection, _ = server.accept()
        threading.Thread(target=serve, args=(connection,), daemon=True).start()


main()
