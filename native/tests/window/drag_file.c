/* A window whose whole area can be dragged, carrying one file, as a file
 * manager's icon would. Usage: drag_file <path> */
#include <gtk/gtk.h>

/* Runs when a drag begins. It wraps the one GFile in a one-item list, builds a file-list value
   from it and makes a provider typed as a file list. The list and the boxed value are freed only
   after the provider has been built from them. */
static GdkContentProvider* on_prepare(G_GNUC_UNUSED GtkDragSource* source, G_GNUC_UNUSED double x,
                                      G_GNUC_UNUSED double y, gpointer file) {
  GSList* list = g_slist_prepend(NULL, file);
  GdkFileList* files = gdk_file_list_new_from_list(list);
  g_slist_free(list);
  GdkContentProvider* provider = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, files);
  g_boxed_free(GDK_TYPE_FILE_LIST, files);
  return provider;
}

static void on_activate(GtkApplication* app, gpointer file) {
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  GtkWidget* label = gtk_label_new("drag me");
  GtkDragSource* source = gtk_drag_source_new();
  gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
  g_signal_connect(source, "prepare", G_CALLBACK(on_prepare), file);
  gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(source));
  gtk_window_set_child(GTK_WINDOW(window), label);
  gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char** argv) {
  /* Exactly one path is required. Any other count exits with status 2 before GTK is touched. */
  if (argc != 2) return 2;
  GFile* file = g_file_new_for_path(argv[1]);
  GtkApplication* app = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), file);
  /* Only the program name is passed on, so GApplication never sees the path as an option or as a
     file to open. */
  char* args[] = {argv[0], NULL};
  const int status = g_application_run(G_APPLICATION(app), 1, args);
  g_object_unref(app);
  /* The GFile is released only after the run loop ends, because the prepare handler uses it for
     every drag. */
  g_object_unref(file);
  return status;
}
