// Counts the images a program uploads to the X server (XShmPutImage and XPutImage), for the
// side-by-side show measurements. Loaded with LD_PRELOAD; with CFX_UPLOAD_COUNT=<prefix> each
// process keeps its running count in <prefix>.<pid> (the decimal count, rewritten on every
// upload), so that a measurement can read it at the start and the end of its window.
//
// Programs that load Xlib themselves (dlopen and dlsym, as SDL does) reach the real functions
// through dlsym; the dlsym below hands them the counting ones instead.

#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef Bool (*ShmPutImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int,
                            unsigned int, Bool);
typedef int (*PutImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int,
                        unsigned int);
typedef void* (*Dlsym)(void*, const char*);

static atomic_ulong uploads;
static ShmPutImage real_shm_put_image;
static PutImage real_put_image;
static int count_fd = -2;  // -2: not opened yet, -1: not asked

static Dlsym real_dlsym(void) {
    static Dlsym real;
    if (!real) real = (Dlsym)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (!real) real = (Dlsym)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    return real;
}

static void note_upload(void) {
    unsigned long count = atomic_fetch_add(&uploads, 1) + 1;
    if (count_fd == -2) {
        const char* prefix = getenv("CFX_UPLOAD_COUNT");
        count_fd = -1;
        if (prefix && *prefix) {
            char path[4096];
            snprintf(path, sizeof path, "%s.%d", prefix, (int)getpid());
            count_fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        }
    }
    if (count_fd < 0) return;
    char text[32];
    int length = snprintf(text, sizeof text, "%20lu\n", count);
    if (pwrite(count_fd, text, (size_t)length, 0) != length) return;
}

Bool XShmPutImage(Display* display, Drawable d, GC gc, XImage* image, int src_x, int src_y,
                  int dst_x, int dst_y, unsigned int width, unsigned int height, Bool send_event) {
    if (!real_shm_put_image)
        real_shm_put_image = (ShmPutImage)real_dlsym()(RTLD_NEXT, "XShmPutImage");
    if (!real_shm_put_image) return False;
    note_upload();
    return real_shm_put_image(display, d, gc, image, src_x, src_y, dst_x, dst_y, width, height,
                              send_event);
}

int XPutImage(Display* display, Drawable d, GC gc, XImage* image, int src_x, int src_y, int dst_x,
              int dst_y, unsigned int width, unsigned int height) {
    if (!real_put_image) real_put_image = (PutImage)real_dlsym()(RTLD_NEXT, "XPutImage");
    if (!real_put_image) return 0;
    note_upload();
    return real_put_image(display, d, gc, image, src_x, src_y, dst_x, dst_y, width, height);
}

void* dlsym(void* handle, const char* name) {
    Dlsym real = real_dlsym();
    if (!real) return NULL;
    void* found = real(handle, name);
    if (!found) return found;
    if (strcmp(name, "XShmPutImage") == 0) {
        if (found != (void*)XShmPutImage) real_shm_put_image = (ShmPutImage)found;
        return (void*)XShmPutImage;
    }
    if (strcmp(name, "XPutImage") == 0) {
        if (found != (void*)XPutImage) real_put_image = (PutImage)found;
        return (void*)XPutImage;
    }
    return found;
}
