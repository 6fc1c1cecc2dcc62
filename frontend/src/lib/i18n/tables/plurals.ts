import type { TextKey } from "./en";

type Forms = Partial<Record<Intl.LDMLPluralRule, string>>;

/**
 * The forms of counted texts that differ by the language's plural rule of `{count}` (or `{n}`); a form
 * not given here is the text of the language's table. Chinese, Japanese and Korean have one form.
 */
export const plurals: Partial<Record<"en" | "de" | "es" | "fr", Partial<Record<TextKey, Forms>>>> = {
  en: {
    copiedFiles: { one: "Copied {count} file" },
    confirmDeleteMulti: { other: "About to delete {count} files, moving to Trash." },
    deletedCount: { one: "Deleted {count} file", other: "Deleted {count} files" },
    movedCount: { one: "Moved {count} item" },
    deleteFailedCount: { one: "{n} file failed to delete", other: "{n} files failed to delete" },
    indexBuildErrors: { one: "{n} error occurred during indexing" },
    indexResultSummary: { one: "{count} file, {chunks} chunks" },
    filesIndexed: { one: "{count} file indexed" },
    analyzingFiles: { one: "Analyzing {count} file…" },
    tagsAddedToast: { one: "✓ Added tags for {count} file" },
    aiOrganizeDone: { one: "✓ AI organization complete: {count} file moved to its folder" },
    catDeleted: { one: 'Deleted category "{name}", {count} file moved to Unclassified' },
    scanCompleteFound: { one: "Scan complete: found {count} duplicate group" },
    dupGroupsSkipped: {
      one: "{n} group with no kept file selected was skipped entirely",
      other: "{n} groups with no kept file selected were skipped entirely",
    },
  },
  fr: {
    confirmDeleteMulti: { other: "{count} fichiers vont être supprimés et placés dans la corbeille." },
    deletedCount: { one: "{count} fichier supprimé", other: "{count} fichiers supprimés" },
    movedCount: { one: "{count} élément déplacé" },
    selectedN: { one: "{count} sélectionné", other: "{count} sélectionnés" },
    deleteFailedCount: {
      one: "{n} fichier n’a pas pu être supprimé",
      other: "{n} fichiers n’ont pas pu être supprimés",
    },
    analyzingFiles: { one: "Analyse de {count} fichier…" },
    tagsAddedToast: { one: "✓ Étiquettes ajoutées à {count} fichier" },
    aiOrganizeDone: { one: "✓ Rangement IA terminé : {count} fichier déplacé dans son dossier" },
    catDeleted: { one: "Catégorie « {name} » supprimée, {count} fichier placé dans Non classé" },
    dupGroupsSkipped: {
      one: "{n} groupe sans fichier conservé a été entièrement ignoré",
      other: "{n} groupes sans fichier conservé ont été entièrement ignorés",
    },
    scanCompleteFound: { one: "Analyse terminée : {count} groupe de doublons trouvé" },
    indexBuildErrors: { one: "{n} erreur pendant l'indexation" },
    indexResultSummary: { one: "{count} fichier, {chunks} segments" },
    filesIndexed: { one: "{count} fichier indexé" },
  },
  de: {
    confirmDeleteMulti: { other: "{count} Dateien werden gelöscht und in den Papierkorb verschoben." },
    deletedCount: { one: "{count} Datei gelöscht", other: "{count} Dateien gelöscht" },
    movedCount: { one: "{count} Objekt verschoben" },
    deleteFailedCount: {
      one: "{n} Datei konnte nicht gelöscht werden",
      other: "{n} Dateien konnten nicht gelöscht werden",
    },
    analyzingFiles: { one: "{count} Datei wird analysiert…" },
    tagsAddedToast: { one: "✓ Tags für {count} Datei hinzugefügt" },
    aiOrganizeDone: { one: "✓ KI-Ordnen abgeschlossen: {count} Datei in den passenden Ordner verschoben" },
    catDeleted: { one: "Kategorie „{name}“ gelöscht, {count} Datei nach „Nicht klassifiziert“ verschoben" },
    dupGroupsSkipped: {
      one: "{n} Gruppe ohne behaltene Datei wurde ganz übersprungen",
      other: "{n} Gruppen ohne behaltene Datei wurden ganz übersprungen",
    },
    scanCompleteFound: { one: "Suche abgeschlossen: {count} Duplikatgruppe gefunden" },
    indexBuildErrors: { one: "Beim Indizieren ist {n} Fehler aufgetreten" },
    indexResultSummary: { one: "{count} Datei, {chunks} Abschnitte" },
    filesIndexed: { one: "{count} Datei indiziert" },
  },
  es: {
    confirmDeleteMulti: { other: "Se van a eliminar {count} archivos y se moverán a la papelera." },
    deletedCount: { one: "{count} archivo eliminado", other: "{count} archivos eliminados" },
    movedCount: { one: "{count} elemento movido" },
    selectedN: { one: "{count} seleccionado" },
    deleteFailedCount: { one: "No se pudo eliminar {n} archivo", other: "No se pudieron eliminar {n} archivos" },
    analyzingFiles: { one: "Analizando {count} archivo…" },
    tagsAddedToast: { one: "✓ Etiquetas añadidas a {count} archivo" },
    aiOrganizeDone: { one: "✓ Organización con IA terminada: {count} archivo movido a su carpeta" },
    scanCompleteFound: { one: "Análisis completado: {count} grupo de duplicados encontrado" },
    catDeleted: { one: "Categoría «{name}» eliminada; {count} archivo pasa a Sin clasificar" },
    dupGroupsSkipped: {
      one: "Se omitió por completo {n} grupo sin archivo conservado",
      other: "Se omitieron por completo {n} grupos sin archivo conservado",
    },
    indexBuildErrors: { one: "Se produjo {n} error durante la indexación" },
    indexResultSummary: { one: "{count} archivo, {chunks} fragmentos" },
    filesIndexed: { one: "{count} archivo indexado" },
  },
};
