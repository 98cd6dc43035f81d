; Vextrion control file.
;
; A line whose first or second character is ";" is a comment. Each line holds a key
; and, where it takes one, a value (one word; a third word for REMAPFORE/REMAPBACK
; and COMDEVICE). Keys are not case-sensitive. Unknown keys are ignored.
;
; ---------------------------------------------------------------------------
; How the board hands the caller over
; ---------------------------------------------------------------------------
; BBSTYPE names the drop file the board writes in this directory:
;   DOOR32   DOOR32.SYS (serial handle or telnet socket)   DOORSYS  DOOR.SYS
;   QUICK or RBBS  DORINFOn.DEF (n = first argument)       PCB14    PCBoard.Sys
;   PCB12    PCBOARD.SYS          WWIV  chain.txt           PHOENIX  info.bbs
;   WILDCAT  callinfo.bbs         EDIT  port, speed and minutes on the command line
BBSTYPE DOOR32
;
; Which device is COMn, when the drop file names a port (default /dev/ttyS(n-1)):
; COMDEVICE 1 /dev/ttyUSB0
; COMDEVICE 2 STDIO
; The caller is on standard input and output, whatever the drop file says:
; STDIO
;
; Use the built-in UART driver instead of the resident-driver service:
; INTERNAL
; Port to use when the drop file names none:
; COMPORT 1
;
; ---------------------------------------------------------------------------
; The sysop and the board
; ---------------------------------------------------------------------------
SYSOPFIRST ORRIN
SYSOPLAST TALBY
; BBSNAME takes one word (upper-cased): BBSNAME COPPERKETTLE
; Longest stay in the door in minutes, whatever the drop file says:
MAXTIME 999
;
; ---------------------------------------------------------------------------
; The local screen
; ---------------------------------------------------------------------------
; STATUS ON or OFF: the status line on the bottom row (and the time limit).
STATUS ON
; COLOR or MONO for the local screen; QUIET removes bells locally.
COLOR
; QUIET
; 43LINE
; FOREGROUND 7
; BACKGROUND 0
; STARFORE 0
; STATBACK 7
; REMAPFORE 3 11
; REMAPBACK 1 0
; FILTERALLOW
; COLOR1
;
; ---------------------------------------------------------------------------
; The game
; ---------------------------------------------------------------------------
; Longest play window in minutes and the wait before a new one (0 = no limit).
MAXSESSION 0
WAITTIME 0
; Used only when a new universe is made:
NUMSECTORS 2000
; CABALBASE 1137  (default: 1137, scaled down for universes below 2000 sectors)
DEADEND 0
