/*
 * Joins the answers in list order, each payload inside an element with its sender's address; an
 * empty list still gives a well-formed, empty services element.
 */
#include "ResultDocument.h"

std::string buildServiceList(const std::vector<AnswerRecord*>& answers) {
  std::string list;
  for (const AnswerRecord* answer : answers) {
    list += "<service ip=\"";
    list += answer->senderAddress;
    list += "\">";
    list += getPayload(*answer->data);
    list += "</service>";
  }
  return list;
}

std::string wrapServices(const std::string& inner) { return "<services>" + inner + "</services>"; }

std::string buildErrorElement(const SocketException& error) {
  return "<error>" + error.message + "</error>";
}
