/*
 * Supplies the user's guide to the player, the sound player and cfxpack as one string built into
 * the program. Nothing is put together at run time: a single function returns a pointer to a
 * literal. Much of the text describes formats that other code writes and reads, so the two have to
 * change together. The file names match those PackFolder builds, the style range 1 to 20 matches
 * first_style and last_style, and the layout of a playlist entry matches playlist_entry_line().
 */
#include "tools/cfxpack/pack/help_text.h"

// The returned pointer refers to a string literal, which lives as long as the program; callers
// need no copy and must not free or write to it. The sample entry in the text is exactly what
// playlist_entry_line() gives for number 3, enabled 1, style 12, picture 3, width 0, items 0,1,2
// and index 0. There the two blanks after "ti" belong to the three-character field that "%3i"
// fills. When that line format changes, the sample and the explanation of its keys below it must
// follow.
const char* help_text() {
    // A raw literal: line ends, indentation, quotes and backslashes reach the reader just as they
    // stand here, so reindenting the block would change the text. The title begins directly behind
    // the opening parenthesis because a line break there would put an empty line at the top. The
    // literal ends at the first closing parenthesis that is followed directly by a double quote,
    // so the text itself must not contain that pair. The line break before the closing pair gives
    // the text its final line end. No C++ comment can go inside, as it would be shown to the user.
    return R"(Chromaflux 9 Lumivex Pack
=========================

An animated-picture screen saver with its own background sound. Each movie is one still
picture that the player sets in motion: layers of moving tiles copy, shift, blend and recolour
pieces of it, while a camera drifts over a mirrored copy. A playlist chooses the movie, its
movie style (1 to 20), its picture size and its colours, and changes movies on a timer.


Starting the player
-------------------

    cfxplayer          the movie settings (SuperCfg): which movie, how often to change
    cfxplayer /c       the same settings
    cfxplayer /v       all visual settings (Configure), with a live preview
    cfxplayer /w       the show in an ordinary window, with a menu
    cfxplayer /s       the screen saver: the show full screen
    cfxplayer /t N     a test show of colour transform N
    cfxplayer /p W     the small preview inside the X window W
    cfxplayer --help   these switches and the exit codes

When the player cannot start a show it ends with an exit code and one line on standard error
that says what failed and which file. The screen saver and the preview go on with the next
movie when one cannot be loaded, and name the one they skipped.

cfxsound, the sound player, is started by cfxplayer and follows the show: the sound fades in
while a show runs and out when it ends. Started on its own, without words, cfxsound shows its
sound settings dialog; cfxsound --help lists its other forms.


Keys during the screen saver
----------------------------

With hotkeys enabled in the visual settings these keys steer the show; any other key, a
mouse button or a mouse move beyond the wake-up distance ends it. With hotkeys disabled every
key ends the show.

    SPACE          show or hide the emblem
    LEFT, RIGHT    the previous or the next movie
    1 ... 9, 0     picture size: 1 is small and coarse, 0 is the finest
    =  and  -      one picture size finer or coarser
    M              text art: the show drawn in characters (four looks, then off)
    P              the info line: time per frame (short form), then also the frame size,
                   colour depth and frame rate (long form), then off
    W              save the current frame and make it the desktop wallpaper
    Z              presentation: proportional zoom, stretched to the screen, or unzoomed
    F12            choose the level that F1 ... F8 and F9 change: mix, contrast or brightness
    F1 ... F8      change that level by -1000, -100, -10, -1, +1, +10, +100, +1000
    F9             reset that level
    NUMPAD 1 ... 9 build the movie's scene anew
    UP, DOWN       nothing (they do not end the show)

In the windowed show SPACE, M, P and Z work the same way; the other keys do nothing there, and
the windowed show stays on its movie (LEFT and RIGHT change movies only in the screen saver).
A click in the window moves the info line there. Alt+Enter switches between full screen and
the window, Esc or Alt+X ends the show, and the menu offers the About box, the web page, full
screen and Exit. Level changes made with F1 ... F9 and the keys' choices (picture size,
presentation, info line) are kept in the visual settings when the show ends.


Going back to the default settings
----------------------------------

A settings file that is missing is made anew with the default values at the next start. To
go back to the defaults, end every show and delete the file concerned:

    1/cfx9cfg.bin          the visual settings, as the Configure dialog (cfxplayer /v) sets them
    1/cfx9colorlib.bin     the Color Library
    1/cfx9transformlib.bin the Transform Library
    cfxsoundcfg.bin        the sound settings (the sound settings dialog also has a Defaults
                           button)

Keep supercfg.bin: made anew it knows of one movie only. Choose the movies and the change
rules in the SuperCfg dialog (cfxplayer /c) instead. playlist.bin and the data.N files are
the movies themselves; cfxpack new makes a whole new pack with the built-in ones.


Files of the pack
-----------------

    <pack>/                  the install folder
      cfxsound               the sound player
      cfxsoundcfg.bin        sound settings (made on first run)
      datas.0 ... datas.9    the ten sample banks, scrambled
      1/                     the data folder
        cfxplayer            the player
        playlist.bin         the playlist: one entry per movie
        supercfg.bin         the current movie, the number of movies and the change rules
        data.1 ... data.N    the movie pictures: scrambled JPEG files
        cfx9help.txt         this text
        cfx9cfg.bin          visual settings (made on first run)
        cfx9colorlib.bin     the Color Library (made on first run)
        cfx9transformlib.bin the Transform Library (made on first run)

A playlist entry reads, for example,

    No 3 en 1 as 12 mp 3 dx 0 ta 0,1,2; ti  0

No is the movie number, en 1 lets it be shown, as is the movie style (1 to 20), mp the picture
file (data.3), dx the width to scale the picture to (0 leaves it as it is), ta the Transform
Library items used one after the other on successive shows, and ti the item for the next show.
The player rewrites the three characters after ti itself; keep them three characters wide.


Adding your own pictures and sounds
-----------------------------------

The files of the pack are scrambled; prepare them with cfxpack rather than copying them in.

    cfxpack new <pack>
        makes a pack with the built-in pictures, sample banks and settings.

    cfxpack add-movie <pack> <picture.jpg> [--style S] [--width DX] [--items LIST]
        adds a JPEG picture (colour or greyscale) as the next movie: a new data.N, a new
        playlist entry and one more movie in supercfg.bin. S is the movie style, 1 to 20;
        DX the width to show the picture at (0: as it is); LIST the Transform Library items,
        for example 0,3,5. Pictures of about 800 x 600 pixels suit the show best.

    cfxpack add-sound <pack> <bank 0-9> <audio file>
        replaces one of the ten sample banks with a sound file of your own: WAV, AIFF, FLAC,
        Ogg Vorbis, Opus, MP3 or a tracker module. The banks play in endless loops, all at
        once, so sounds that loop without a seam and share a key work best.

    cfxpack list <pack>
        shows the movies (number, style, picture size, width, items) and the banks.

    cfxpack verify <pack>
        checks that every file unscrambles and decodes, and names any file that does not.

cfxpack refuses a file it cannot use (a picture that is not a colour or greyscale JPEG, a
sound that does not decode) with a message, and then leaves the pack as it was.
)";
}
