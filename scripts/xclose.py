#!/usr/bin/env python3
"""Asks every top-level window whose title holds NAME on $DISPLAY to close, as a window
manager's close button does (WM_DELETE_WINDOW), through libX11; prints "sent N".

    scripts/xclose.py NAME
"""
import ctypes, ctypes.util, sys
X = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
X.XOpenDisplay.restype = ctypes.c_void_p
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XInternAtom.restype = ctypes.c_ulong
X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XFlush.argtypes = [ctypes.c_void_p]
d = X.XOpenDisplay(None)
root = X.XDefaultRootWindow(d)
class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong), ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]
root_ret = ctypes.c_ulong(); parent = ctypes.c_ulong(); children = ctypes.POINTER(ctypes.c_ulong)(); n = ctypes.c_uint()
X.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
X.XQueryTree(d, root, ctypes.byref(root_ret), ctypes.byref(parent), ctypes.byref(children), ctypes.byref(n))
X.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
X.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
proto = X.XInternAtom(d, b"WM_PROTOCOLS", 0); delete = X.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
sent = 0
for i in range(n.value):
    w = children[i]; name = ctypes.c_char_p()
    if X.XFetchName(d, w, ctypes.byref(name)) and name.value and sys.argv[1].encode() in name.value:
        ev = XEvent(); ev.xclient.type = 33; ev.xclient.window = w; ev.xclient.message_type = proto; ev.xclient.format = 32
        ev.xclient.l[0] = delete; ev.xclient.l[1] = 0
        X.XSendEvent(d, w, 0, 0, ctypes.byref(ev)); sent += 1
X.XFlush(d)
print("sent", sent)
