// Stands in for the front end's module in tests: proves modules run and
// marks the page as painted.
const root = document.getElementById("root");
root.dataset.ready = "true";
root.textContent = "Placeholder page ready";
