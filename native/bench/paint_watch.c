/* Starts a program on the current X display and measures, from the moment it
 * is started:
 *   - first paint: when the screen first holds a block of the marker colour
 *     (each channel within --tol, at least --min × --min pixels), found by
 *     grabbing the screen through MIT-SHM every millisecond or so;
 *   - memory: the sum of PSS (/proc/<pid>/smaps_rollup) over the program and
 *     all its descendants (for WebKit: UI, web and network processes), at
 *     paint and again --settle seconds later.
 * Then it ends the program (SIGTERM to its process group) and prints one line:
 *   paint_ms=<ms> pss_paint_kib=<KiB> pss_settled_kib=<KiB>
 * Usage: paint_watch [--colour RRGGBB] [--min N] [--tol N] [--timeout S] [--settle S] -- prog args…
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static long parent_of(int pid) {
  char path[64], buf[512];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  const char* close_paren = strrchr(buf, ')');
  long ppid = -1;
  if (close_paren) sscanf(close_paren + 2, "%*c %ld", &ppid);
  return ppid;
}

static long pss_kib(int pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/smaps_rollup", pid);
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  long kib = 0;
  while (fgets(line, sizeof line, f)) {
    if (sscanf(line, "Pss: %ld kB", &kib) == 1) break;
  }
  fclose(f);
  return kib;
}

/* PSS of `root` and every process descending from it. */
static long tree_pss_kib(int root) {
  int pids[4096], parents[4096], n = 0;
  DIR* proc = opendir("/proc");
  struct dirent* e;
  while (proc && (e = readdir(proc)) && n < 4096) {
    int pid = atoi(e->d_name);
    if (pid <= 0) continue;
    pids[n] = pid;
    parents[n++] = (int)parent_of(pid);
  }
  if (proc) closedir(proc);
  char in_tree[4096] = {0};
  long total = 0;
  for (int changed = 1; changed;) {
    changed = 0;
    for (int i = 0; i < n; ++i) {
      if (in_tree[i]) continue;
      int member = pids[i] == root;
      for (int j = 0; j < n && !member; ++j) member = in_tree[j] && pids[j] == parents[i];
      if (member) {
        in_tree[i] = 1;
        total += pss_kib(pids[i]);
        changed = 1;
      }
    }
  }
  return total;
}

int main(int argc, char** argv) {
  unsigned colour = 0x155dfc;
  int min = 30, tol = 8;
  double timeout_s = 30, settle_s = 2;
  int i = 1;
  for (; i < argc && strcmp(argv[i], "--") != 0; i += 2) {
    if (i + 1 >= argc) break;
    if (!strcmp(argv[i], "--colour"))
      colour = (unsigned)strtoul(argv[i + 1], NULL, 16);
    else if (!strcmp(argv[i], "--min"))
      min = atoi(argv[i + 1]);
    else if (!strcmp(argv[i], "--tol"))
      tol = atoi(argv[i + 1]);
    else if (!strcmp(argv[i], "--timeout"))
      timeout_s = atof(argv[i + 1]);
    else if (!strcmp(argv[i], "--settle"))
      settle_s = atof(argv[i + 1]);
  }
  if (i >= argc - 1) {
    fprintf(stderr, "usage: paint_watch [options] -- program [args]\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d || !XShmQueryExtension(d)) {
    fprintf(stderr, "paint_watch: needs an X display with MIT-SHM\n");
    return 2;
  }
  int screen = DefaultScreen(d);
  int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
  XShmSegmentInfo shm;
  XImage* img = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, NULL,
                                &shm, w, h);
  shm.shmid = shmget(IPC_PRIVATE, img->bytes_per_line * img->height, IPC_CREAT | 0600);
  shm.shmaddr = img->data = shmat(shm.shmid, NULL, 0);
  shm.readOnly = False;
  XShmAttach(d, &shm);
  shmctl(shm.shmid, IPC_RMID, NULL);

  const int want_r = (colour >> 16) & 0xff, want_g = (colour >> 8) & 0xff, want_b = colour & 0xff;
  const int step = 4, need = (min / step) * (min / step);
  const double start = now_ms();
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    execvp(argv[i + 1], argv + i + 1);
    _exit(127);
  }
  double paint = -1;
  while (now_ms() - start < timeout_s * 1e3) {
    if (waitpid(child, NULL, WNOHANG) == child) break;
    XShmGetImage(d, RootWindow(d, screen), img, 0, 0, AllPlanes);
    int hits = 0;
    for (int y = 0; y < h && hits < need; y += step) {
      const unsigned char* row = (const unsigned char*)img->data + (size_t)y * img->bytes_per_line;
      for (int x = 0; x < w; x += step) {
        const unsigned char* p = row + x * 4; /* BGRX on little-endian 24/32-bit visuals */
        if (abs(p[2] - want_r) <= tol && abs(p[1] - want_g) <= tol && abs(p[0] - want_b) <= tol) {
          ++hits;
        }
      }
    }
    if (hits >= need) {
      paint = now_ms() - start;
      break;
    }
    usleep(1000);
  }
  long pss_paint = paint >= 0 ? tree_pss_kib(child) : 0;
  if (paint >= 0) usleep((useconds_t)(settle_s * 1e6));
  long pss_settled = paint >= 0 ? tree_pss_kib(child) : 0;
  kill(-child, SIGTERM);
  for (int k = 0; k < 200 && waitpid(child, NULL, WNOHANG) == 0; ++k) usleep(10000);
  kill(-child, SIGKILL);
  waitpid(child, NULL, 0);
  XShmDetach(d, &shm);
  shmdt(shm.shmaddr);
  XCloseDisplay(d);
  if (paint < 0) {
    printf("paint_ms=NA pss_paint_kib=0 pss_settled_kib=0\n");
    return 1;
  }
  printf("paint_ms=%.1f pss_paint_kib=%ld pss_settled_kib=%ld\n", paint, pss_paint, pss_settled);
  return 0;
}
